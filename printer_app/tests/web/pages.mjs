// The printer application's web pages in headless Chromium, used as a screen reader user would:
// fields and buttons are found by their labels and names, and axe-core checks every page
// against WCAG 2.1 A and AA. Started by printer_app/tests/web_pages_test.cpp, which runs the
// application and checks what reached the embosser.
//
//   node pages.mjs accessibility <base URL>   every page: no axe-core violation
//   node pages.mjs status <base URL> <absent device> <job id> <command>
//                                             the state, the jobs, cancelling, adding an
//                                             embosser (on the absent device, which its state
//                                             names at once); the command (a JSON array) sends
//                                             the embosser a job of three copies
//   node pages.mjs pause-words <base URL> <two copies> <one copy>
//                                             the embosser's pause command emptied: its settings,
//                                             its page and its state when ready say that copies
//                                             follow each other with no pause, and so does its
//                                             state while a job of two copies prints; the state
//                                             of the printer "single", which has no pause command
//                                             either, does not while a job of one copy prints;
//                                             each command (a JSON array) sends such a job
//   node pages.mjs settings <base URL>        a bad value named beside its field, then a new
//                                             pause command (27,81) saved
//   node pages.mjs braille <base URL>         bad cells and lines named beside their fields and
//                                             nothing saved; then "German, uncontracted" chosen
//                                             by its label, 32 cells and 20 lines saved and shown
//   node pages.mjs sides <base URL>          a new embosser offers one side of the paper or
//                                             both, found by the label Sides, with one side
//                                             chosen; both sides saved stay chosen after a
//                                             reload and are shown on the embosser's page
//   node pages.mjs remote <remote base URL> <base URL>
//                                             a change from another computer: refused, and the
//                                             settings are as they were
//   node pages.mjs login <HTTPS base URL> <plain HTTP base URL> <local base URL> <password>
//                                             from another computer: no password form over
//                                             plain HTTP; a wrong password refused and a change
//                                             then refused; logged in, the session cookie's
//                                             attributes and a new pause command (27,81) saved;
//                                             the first control named Log out pressed, the old
//                                             cookie in a fresh browser context changes nothing
//                                             (27,82 refused); the navigation offers logging in
//                                             and out only where each applies
//   node pages.mjs password-ends-sessions <HTTPS base URL> <password> <command>
//                                             logged in, the command (a JSON array) sets a new
//                                             password from its standard input: the session
//                                             has ended
//   node pages.mjs throttle <HTTPS base URL> <password>
//                                             eight wrong passwords, each after the wait the
//                                             one before announced; then the right one is not
//                                             checked until the last wait is over
//   node pages.mjs screenshot <base URL> <PNG file>
//
// Each check that fails prints "FAILED: ..."; the exit status is the number of failures.
//
// With CHROMIUM_LOG_FOLDER set, Chromium writes its own log there, a file for each start, and
// the logs are shown when a check fails or Chromium ends by itself.
import { chromium } from 'playwright-core';
import { AxeBuilder } from '@axe-core/playwright';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const [mode, base, extra, jobId, sendJob] = process.argv.slice(2);
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures += 1;
}

// Chromium as the checks use it: `page` always stands for the page of the browser now running.
// A browser that closes under load is the browser's fault, not the server's: at the next
// page load (goto or reload) it is started again, once, saying so, with the cookies it had,
// and that page is loaded in it. A page the server fails to serve fails as before.
const logFolder = process.env.CHROMIUM_LOG_FOLDER;
const browser = { starts: 0, server: null, connection: null, page: null, crashed: false,
                  stopping: null, cookies: [] };
const page = new Proxy({}, {
  get(_, name) {
    if (name === 'goto' || name === 'reload') return (...args) => load(name, args);
    const value = browser.page[name];
    return typeof value === 'function' ? value.bind(browser.page) : value;
  },
});

function logOf(start) {
  return join(logFolder, `chromium-${start}.log`);
}

function showLogs() {
  if (!logFolder) return;
  for (let start = 1; start <= browser.starts; ++start) {
    const log = logOf(start);
    console.log(`Chromium's log, start ${start} (${log}):`);
    console.log(existsSync(log) ? readFileSync(log, 'utf8') : '(none written)');
  }
}

async function startBrowser() {
  browser.starts += 1;
  const start = browser.starts;
  const args = logFolder ? ['--enable-logging', `--log-file=${logOf(start)}`] : [];
  const stopping = { now: false };
  browser.stopping = stopping;
  browser.server = await chromium.launchServer({ executablePath: '/usr/bin/chromium', args });
  browser.server.process().on('exit', (code, signal) => {
    if (stopping.now) return;
    console.log(`note: Chromium (start ${start}) ended by itself, with ` +
                (signal ? `signal ${signal}` : `exit status ${code}`));
  });
  browser.connection = await chromium.connect(browser.server.wsEndpoint());
  // Over HTTPS the server shows PAPPL's own certificate, which it made itself.
  const context = await browser.connection.newContext({ ignoreHTTPSErrors: true });
  await context.addCookies(browser.cookies);
  browser.crashed = false;
  browser.page = await context.newPage();
  browser.page.on('crash', () => { browser.crashed = true; });
  browser.page.setDefaultTimeout(60000);
}

async function stopBrowser() {
  if (browser.stopping) browser.stopping.now = true;
  await browser.connection?.close().catch(() => {});
  await browser.server?.close().catch(() => {});
}

// The page's goto or reload, with its arguments.
async function load(how, args) {
  const url = how === 'goto' ? args[0] : browser.page.url();
  const options = how === 'goto' ? args[1] : args[0];
  let answer;
  try {
    answer = await browser.page[how](...args);
  } catch (error) {
    const browserFailed = !browser.connection.isConnected() || browser.crashed;
    if (!browserFailed || browser.starts > 1) throw error;
    console.log(`note: the browser closed (${String(error).split('\n')[0]}); started again ` +
                `to load ${url}`);
    showLogs();
    await stopBrowser();
    await startBrowser();
    answer = await browser.page.goto(url, options);
  }
  browser.cookies = await browser.page.context().cookies();
  return answer;
}

// Loads url. Chromium may send a request on a kept connection that the server is closing and
// take the end for an answer it cannot read; a person would load the page again, and so does
// this, once, saying so: a page that fails twice fails the check.
async function visit(page, url) {
  try {
    return await page.goto(url);
  } catch (error) {
    if (!String(error).includes('net::ERR_')) throw error;
    console.log(`note: loaded again after ${String(error).split('\n')[0]}`);
    return await page.goto(url);
  }
}

// The printer's id on its page's address, from the list of embossers.
async function openPrinter(page, name) {
  await visit(page, base + '/');
  await page.getByRole('link', { name, exact: true }).click();
  await page.getByRole('heading', { level: 1, name, exact: true }).waitFor();
}

// What the server answers for the live region of the page shown, asked directly.
async function stateNow(page) {
  const url = await page.getByRole('status').getAttribute('data-status-url');
  const answer = await page.request.get(new URL(url, page.url()).href).catch((error) => null);
  return answer ? `${answer.status()} ${await answer.text()}` : 'no answer';
}

async function axe(page, name) {
  const result = await new AxeBuilder({ page })
    .withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'])
    .analyze();
  console.log(`axe-core: ${name} (${page.url()}): ${result.violations.length} violations, ` +
              `${result.passes.length} rules passed`);
  for (const v of result.violations) {
    console.log(`  ${v.id}: ${v.help}`);
    for (const n of v.nodes) console.log(`    ${n.target.join(' ')}: ${n.failureSummary}`);
  }
  check(result.violations.length === 0, `no axe-core violation on ${name}`);
}

async function accessibility(page) {
  await visit(page, base + '/');
  await axe(page, 'the list of embossers');
  await openPrinter(page, 'absent');
  await axe(page, "the page of an embosser with a job and a device problem");
  await openPrinter(page, 'embosser');
  await axe(page, "the embosser's page");
  await page.getByRole('link', { name: 'Change the settings of embosser' }).click();
  await axe(page, 'the settings');
  await page.getByLabel('Word length').fill('eight');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('alert').waitFor();
  await axe(page, 'the settings with an error');
  await page.getByRole('link', { name: 'Add an embosser' }).click();
  await axe(page, 'adding an embosser');
  await page.getByLabel('Name').fill('Second embosser');
  await page.getByLabel('Serial line').fill('ttyUSB0');
  await page.getByRole('button', { name: 'Add the embosser' }).click();
  await page.getByRole('alert').waitFor();
  await axe(page, 'adding an embosser, with an error');
}

async function status(page) {
  await openPrinter(page, 'absent');
  const state = page.getByRole('status');
  const device = extra;
  await state.filter({ hasText: `The serial line ${device} does not exist` })
    .waitFor({ timeout: 60000 })
    .then(() => check(true, 'the device problem is the state, in words'),
          () => check(false, `the device problem is the state, in words; it says: ${state}`));
  const row = page.getByRole('row')
    .filter({ has: page.getByRole('rowheader', { name: jobId, exact: true }) });
  check(await row.count() === 1 && (await row.getByRole('cell').nth(1).innerText()).length > 0,
        'the job is listed with its owner');
  check(await row.getByRole('cell', { name: /^(Waiting|Printing)$/ }).count() === 1,
        'the job\'s state is in words');
  const cancel = row.getByRole('button', { name: /^Cancel job \d+$/ });
  check(await cancel.count() === 1, 'an administrator may cancel it');
  await cancel.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { level: 1, name: 'absent' }).waitFor();
  // The job notices between two tries to open its device.
  let canceled = false;
  for (let tries = 0; tries < 60 && !canceled; ++tries) {
    canceled = await row.getByRole('cell', { name: 'Canceled', exact: true }).count() === 1;
    if (!canceled) {
      await page.waitForTimeout(500);
      await page.reload();
    }
  }
  check(canceled, 'cancelled from the keyboard, the job says so');

  // The live region follows the job that starts while the page is open.
  await openPrinter(page, 'embosser');
  const live = page.getByRole('status');
  check(await live.innerText() === 'Ready', 'the embosser is ready');
  const [program, ...args] = JSON.parse(sendJob);
  execFileSync(program, args);
  await live.filter({ hasText: /^Printing copy 1 of 3 of \S/ }).waitFor({ timeout: 60000 })
    .then(() => check(true, 'the live region tells which copy of which document is printing'),
          async () => check(false, `the live region says: ${await live.innerText()}; ` +
                                   `the server says: ${await stateNow(page)}`));

  await page.getByRole('link', { name: 'Add an embosser' }).click();
  await page.getByLabel('Name').fill('Embosser in room 12');
  await page.getByLabel('Serial line').fill('relative/ttyUSB0');
  await page.getByRole('button', { name: 'Add the embosser' }).click();
  const line = page.getByLabel('Serial line');
  check(await line.getAttribute('aria-invalid') === 'true', 'a relative device is marked invalid');
  await page.locator('#device-error').waitFor();
  check((await line.getAttribute('aria-describedby')).includes('device-error') &&
        (await page.locator('#device-error').innerText()).includes('absolute path'),
        'the field is described by its error');
  await line.fill(device);
  await page.getByRole('button', { name: 'Add the embosser' }).click();
  await page.getByRole('heading', { level: 1, name: 'Embosser in room 12' }).waitFor();
  const body = await page.locator('main').innerText();
  check(body.includes(device) && body.includes('VARNOK D2'),
        'the new embosser is on its serial line with the embosser\'s driver');
  const added = await page.getByRole('status').innerText();
  check(added === `The serial line ${device} does not exist`,
        `before any job, its state says that its line is missing: ${added}`);
}

const noPause = 'Pause between copies is on, but no pause command is set: ' +
  'copies follow each other with no pause.';

// What a screen reader says with a field besides its label: the texts that describe it.
async function description(field) {
  const ids = ((await field.getAttribute('aria-describedby')) || '').split(' ').filter(Boolean);
  const texts = [];
  for (const id of ids) texts.push(await field.page().locator('#' + id).innerText());
  return texts.join(' ');
}

async function pauseWords(page) {
  const [sendTwo, sendOne] = [extra, jobId];
  await openPrinter(page, 'embosser');
  const live = page.getByRole('status');
  check(await live.innerText() === 'Ready' &&
        !(await page.locator('main').innerText()).includes(noPause),
        'with a pause command, nothing is said of copies without a pause');
  await page.getByRole('link', { name: 'Change the settings of embosser' }).click();
  await page.getByLabel('Pause command').fill('');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('status').filter({ hasText: 'Settings saved' }).waitFor();
  const described = await description(page.getByLabel('Pause command'));
  check(described.includes(noPause),
        `beside the emptied pause command, the settings say: ${described}`);
  await openPrinter(page, 'embosser');
  const shown = await page.locator('main').innerText();
  check(/Pause between copies\s+On/.test(shown) &&
        shown.includes(`Pause command\nNot set. ${noPause}`),
        `the embosser's page says it beside the pause command: ${shown.replace(/\s+/g, ' ')}`);
  const ready = await live.innerText();
  check(ready === `Ready. ${noPause}`, `so does its state when ready: ${ready}`);

  // A job of two copies is told again that no pause comes between them; a job of one copy, on a
  // printer of its own without a pause command, needs none.
  for (const [printer, send, copies] of [['embosser', sendTwo, 2], ['single', sendOne, 1]]) {
    await openPrinter(page, printer);
    const [program, ...args] = JSON.parse(send);
    execFileSync(program, args);
    const printing = `Printing copy 1 of ${copies} of `;
    await live.filter({ hasText: printing }).waitFor({ timeout: 60000 })
      .then(async () => {
        const text = await live.innerText();
        check(text.startsWith(printing) && text.includes(noPause) === (copies > 1),
              `printing a job of ${copies}, the state says: ${text}`);
      }, async () => check(false, `the state says: ${await live.innerText()}; ` +
                                  `the server says: ${await stateNow(page)}`));
  }
}

async function settings(page) {
  await openPrinter(page, 'embosser');
  check((await page.locator('main').innerText()).includes('27,80'),
        'the settings in effect show the pause command of the config= file');
  await page.getByRole('link', { name: 'Change the settings of embosser' }).click();
  const pause = page.getByLabel('Pause command');
  check(/^27,80,?$/.test(await pause.inputValue()), 'the form starts from the settings in effect');
  await pause.fill('27,81');
  const rate = page.getByLabel('Baud rate, in tens of baud');
  await rate.fill('fast');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('alert').waitFor();
  check(await rate.getAttribute('aria-invalid') === 'true', 'the bad baud rate is marked invalid');
  const error = page.locator('#' + (await rate.getAttribute('aria-describedby')).split(' ')[1]);
  check((await error.innerText()).includes('Invalid number'),
        'the reason, as the configuration reader gives it, is beside the field');
  check(await page.getByLabel('Pause command').getAttribute('aria-invalid') === null,
        'the good value is not marked');
  await rate.fill('1920');
  await page.getByLabel('Parity').selectOption({ label: 'None' });
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('status').filter({ hasText: 'Settings saved' }).waitFor();
  check(true, 'the settings are saved');
  await openPrinter(page, 'embosser');
  check((await page.locator('main').innerText()).includes('27,81'),
        'the printer\'s page shows the new pause command');
}

async function braille(page) {
  await openPrinter(page, 'embosser');
  check(/Braille table\s+This server's default: English, U.S., contracted/.test(
          await page.locator('main').innerText()),
        'the embosser\'s page names the default table in words');
  await page.getByRole('link', { name: 'Change the settings of embosser' }).click();
  const table = page.getByLabel('Braille table');
  const cells = page.getByLabel('Cells per line');
  const lines = page.getByLabel('Lines per page');
  await table.selectOption({ label: 'German, uncontracted' });
  await cells.fill('60');
  await lines.fill('twenty');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('alert').waitFor();
  const reason = async (field) => (await page.locator(
    '#' + (await field.getAttribute('aria-describedby')).split(' ')[1]).innerText());
  check(await cells.getAttribute('aria-invalid') === 'true' &&
        (await reason(cells)).includes('At most 45 cells fit on a line'),
        `too many cells are named beside their field, saying why: ${await reason(cells)}`);
  check(await lines.getAttribute('aria-invalid') === 'true' &&
        (await reason(lines)).includes('Give a whole number of lines'),
        `lines that are no number are named beside their field: ${await reason(lines)}`);
  check(await table.getAttribute('aria-invalid') === null &&
        (await table.inputValue()).endsWith('/de-g0.utb'),
        'the good choice is not marked, and the form keeps it');
  await openPrinter(page, 'embosser');
  const unsaved = await page.locator('main').innerText();
  check(/Braille table\s+This server's default/.test(unsaved) && /Cells per line\s+40/.test(unsaved),
        'nothing was saved');
  await page.getByRole('link', { name: 'Change the settings of embosser' }).click();
  await table.selectOption({ label: 'German, uncontracted' });
  await cells.fill('32');
  await lines.fill('20');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('status').filter({ hasText: 'Settings saved' }).waitFor();
  await openPrinter(page, 'embosser');
  const shown = await page.locator('main').innerText();
  check(/Braille table\s+German, uncontracted/.test(shown) && /Cells per line\s+32/.test(shown) &&
        /Lines per page\s+20/.test(shown),
        'the embosser\'s page names the table in words and shows 32 cells and 20 lines');
  check(/Pictures are read as\s+German text/.test(shown),
        'the embosser\'s page names the language pictures are read in');
  console.log(`shown: ${shown.replace(/\s+/g, ' ')}`);
}

// The words of the options a select offers, and of the one chosen.
async function optionsOf(select) {
  return { offered: await select.locator('option').allInnerTexts(),
           chosen: await select.locator('option:checked').innerText() };
}

async function sides(page) {
  const oneSide = 'One side of the paper';
  const bothSides = 'Both sides of the paper';
  await openPrinter(page, 'embosser');
  const before = await page.locator('main').innerText();
  check(new RegExp(`Sides\\s+${oneSide}`).test(before),
        `a new embosser's page shows one side beside Sides: ${before.replace(/\s+/g, ' ')}`);
  await page.getByRole('link', { name: 'Change the settings of embosser' }).click();
  await page.getByRole('heading', { level: 1, name: 'Settings of embosser' }).waitFor();
  const settingsPage = page.url();
  const field = page.getByLabel('Sides', { exact: true });
  if (await field.count() !== 1) {
    check(false, 'the settings have one field labelled Sides');
    return;
  }
  const fresh = await optionsOf(field);
  check(JSON.stringify(fresh.offered) === JSON.stringify([oneSide, bothSides]),
        `Sides offers one side and both sides of the paper: ${JSON.stringify(fresh.offered)}`);
  check(fresh.chosen === oneSide, `a new embosser prints on one side: ${fresh.chosen}`);
  await field.selectOption({ label: bothSides });
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('status').filter({ hasText: 'Settings saved' }).waitFor()
    .then(() => check(true, 'both sides are saved'),
          async () => check(false, 'both sides are saved; the page says: ' +
                                   `${await page.locator('main').innerText()}`));
  // The page the form answered with shows what was posted; the settings are loaded again, as
  // the server keeps them.
  await visit(page, settingsPage);
  const reloaded = await optionsOf(field);
  check(reloaded.chosen === bothSides, `after a reload, Sides still says: ${reloaded.chosen}`);
  await openPrinter(page, 'embosser');
  const shown = await page.locator('main').innerText();
  check(new RegExp(`Sides\\s+${bothSides}`).test(shown),
        `the embosser's page shows both sides beside Sides: ${shown.replace(/\s+/g, ' ')}`);
}

async function remote(page) {
  const remoteBase = base;
  const localBase = extra;
  await visit(page, remoteBase + '/settings?id=1');
  await page.getByLabel('Pause command').fill('27,99');
  const [response] = await Promise.all([
    page.waitForResponse((r) => r.request().method() === 'POST'),
    page.getByRole('button', { name: 'Save settings' }).click(),
  ]);
  check(response.status() === 403, `the change is refused with 403 (got ${response.status()})`);
  check((await page.getByRole('alert').innerText()).includes('Nothing was changed'),
        'the page says so');
  await axe(page, 'the refusal');
  await visit(page, remoteBase + '/printer?id=2');
  check(await page.getByRole('button', { name: /^Cancel job/ }).count() === 0,
        'a viewer from another computer, not logged in, is offered no Cancel');
  await visit(page, localBase + '/settings?id=1');
  check(/^27,80,?$/.test(await page.getByLabel('Pause command').inputValue()),
        'the pause command is as it was');
}

// The session cookie the browser keeps, if any.
async function sessionCookie(page) {
  return (await page.context().cookies()).find((c) => c.name === '__Host-tactwrap-session');
}

async function logInWith(page, password) {
  await page.getByLabel('Administrator password').fill(password);
  await page.getByRole('button', { name: 'Log in', exact: true }).click();
}

// Sets the pause command on the first embosser's settings page at site; the answer's status.
async function changePause(page, site, value) {
  await visit(page, site + '/settings?id=1');
  await page.getByLabel('Pause command').fill(value);
  const [response] = await Promise.all([
    page.waitForResponse((r) => r.request().method() === 'POST'),
    page.getByRole('button', { name: 'Save settings' }).click(),
  ]);
  return response.status();
}

async function pauseCommandAt(page, site) {
  await visit(page, site + '/settings?id=1');
  return page.getByLabel('Pause command').inputValue();
}

// What the navigation offers for logging in and out, as a screen reader names it.
async function loginEntries(page) {
  const nav = page.getByRole('navigation', { name: 'Main' });
  const found = [];
  for (const role of ['link', 'button']) {
    for (const name of await nav.getByRole(role, { name: /^Log (in|out)$/ }).allInnerTexts()) {
      found.push(`${name} (${role})`);
    }
  }
  return found.join(', ') || 'neither';
}

async function checkLoginEntries(page, wanted, where) {
  const found = await loginEntries(page);
  check(found === wanted, `${where}, the navigation offers ${wanted}: ${found}`);
}

function attributesOf(cookie) {
  if (!cookie) return 'no cookie';
  return `secure ${cookie.secure}, httpOnly ${cookie.httpOnly}, sameSite ${cookie.sameSite}`;
}

function strict(cookie) {
  return cookie !== undefined && cookie.secure && cookie.httpOnly && cookie.sameSite === 'Strict';
}

async function login(page) {
  const httpsBase = base;
  const [httpBase, localBase, password] = process.argv.slice(4);
  // On the machine itself the password is set on its own page; a mismatch is named beside the
  // field that holds it.
  await visit(page, localBase + '/');
  await checkLoginEntries(page, 'neither', 'on this machine itself');
  await page.getByRole('link', { name: 'Administrator password', exact: true }).click();
  await axe(page, 'the administrator password');
  await page.getByLabel('New password', { exact: true }).fill(password);
  await page.getByLabel('Repeat the new password', { exact: true }).fill(password + '!');
  await page.getByRole('button', { name: 'Set the password' }).click();
  await page.getByRole('alert').waitFor();
  check(await page.getByLabel('Repeat the new password').getAttribute('aria-invalid') === 'true' &&
        (await page.locator('#repeat-error').innerText()).includes('differ'),
        'a password repeated wrongly is named beside its field');
  await axe(page, 'the administrator password, repeated wrongly');

  await visit(page, httpBase + '/login');
  check(await page.getByLabel('Administrator password').count() === 0,
        'over plain HTTP the login page has no password field');
  check(await page.getByRole('link', { name: httpsBase + '/login', exact: true }).count() === 1,
        'it links to the HTTPS address of the same host and port');
  await axe(page, 'logging in over plain HTTP');

  await visit(page, httpsBase + '/');
  await checkLoginEntries(page, 'Log in (link)', 'from another computer, not logged in');
  await page.getByRole('link', { name: 'Log in', exact: true }).click();
  await logInWith(page, password + 'x');
  await page.getByRole('alert').waitFor();
  const field = page.getByLabel('Administrator password');
  check(await field.getAttribute('aria-invalid') === 'true' &&
        (await page.locator('#password-error').innerText()).includes('Wrong password'),
        'a wrong password is named beside the field');
  check(await sessionCookie(page) === undefined, 'a wrong password opens no session');
  await axe(page, 'a wrong password');
  const refused = await changePause(page, httpsBase, '27,99');
  check(refused === 403, `not logged in, a change is refused (got ${refused})`);
  check(/^27,80,?$/.test(await pauseCommandAt(page, localBase)), 'the pause command is as it was');

  await visit(page, httpsBase + '/login');
  await logInWith(page, password);
  await page.getByRole('status').filter({ hasText: 'You are logged in' }).waitFor();
  check(strict(await sessionCookie(page)), 'the session cookie is Secure, HttpOnly and ' +
        `SameSite=Strict (${attributesOf(await sessionCookie(page))})`);
  await axe(page, 'logged in');

  await openPrinter(page, 'embosser');
  await checkLoginEntries(page, 'Log out (button)', 'logged in');
  await page.getByRole('link', { name: 'Change the settings of embosser' }).click();
  await page.getByLabel('Pause command').fill('27,81');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByRole('status').filter({ hasText: 'Settings saved' }).waitFor()
    .then(() => check(true, 'logged in on another computer, the settings are saved'),
          async () => check(false, 'logged in on another computer, the settings are saved; ' +
                                   `the page says: ${await page.locator('main').innerText()}`));
  const session = await sessionCookie(page);
  check(strict(session), 'the cookie keeps its attributes through the pages, their style sheet ' +
        `and their script (${attributesOf(session)})`);
  check(await pauseCommandAt(page, localBase) === '27,81', 'the new pause command is in effect');

  // Logging out is the first control of that name, wherever it leads.
  await visit(page, httpsBase + '/');
  const logOut = page.getByRole('button', { name: 'Log out', exact: true })
    .or(page.getByRole('link', { name: 'Log out', exact: true }));
  await logOut.first().click();
  await page.waitForURL((url) => url.pathname === '/logout');
  const said = await page.locator('main').innerText();
  check(said.includes('You are logged out.'), `the page says: ${said}`);
  check(await sessionCookie(page) === undefined, 'logging out deletes the cookie');
  await checkLoginEntries(page, 'Log in (link)', 'logged out');
  // The cookie of the ended session, kept by someone, is worth nothing in another browser.
  const elsewhere = await page.context().browser().newContext({ ignoreHTTPSErrors: true });
  await elsewhere.addCookies([session]);
  const other = await elsewhere.newPage();
  other.setDefaultTimeout(60000);
  const afterwards = await changePause(other, httpsBase, '27,82');
  check(afterwards === 403,
        `after logging out, a change with the old cookie is refused (got ${afterwards})`);
  await elsewhere.close();
  check(await pauseCommandAt(page, localBase) === '27,81', 'the pause command is as it was saved');
}

async function passwordEndsSessions(page) {
  const [password, command] = process.argv.slice(4);
  await visit(page, base + '/login');
  await logInWith(page, password);
  await page.getByRole('status').filter({ hasText: 'You are logged in' }).waitFor();
  await visit(page, base + '/logout');
  check(await page.getByRole('button', { name: 'Log out', exact: true }).count() === 1,
        'logged in, the page offers to log out');
  const [program, ...args] = JSON.parse(command);
  execFileSync(program, args, { input: `${password} changed\n` });
  await visit(page, base + '/logout');
  check(await page.getByText('You are not logged in.').count() === 1,
        'a new password set with the command ends the session');
  const refused = await changePause(page, base, '27,83');
  check(refused === 403, `the ended session changes nothing (got ${refused})`);
}

// Sends password on the login page; what the page then says beside the field, or that it
// logged in.
async function tryPassword(page, password) {
  await visit(page, base + '/login');
  await logInWith(page, password);
  const said = page.locator('#password-error').or(page.getByRole('status'));
  await said.first().waitFor();
  return said.first().innerText();
}

async function throttle(page) {
  const password = extra;
  const announced = [];
  let refusedUnchecked = 0;
  let lastWrongSent = 0;
  // A password sent during a wait is not checked; it is sent again until it is.
  while (announced.length < 8) {
    lastWrongSent = Date.now();
    const said = await tryPassword(page, `wrong ${announced.length}`);
    if (said.includes('was not checked')) {
      refusedUnchecked += 1;
      await page.waitForTimeout(200);
      continue;
    }
    check(said.includes('Wrong password'), `a wrong password is refused: ${said}`);
    const wait = said.match(/try again in (\d+) seconds?/);
    announced.push(wait ? Number(wait[1]) : 0);
  }
  check(JSON.stringify(announced) === '[0,0,0,0,1,2,4,8]',
        `after 5 wrong passwords the wait doubles from a second: ${JSON.stringify(announced)}`);
  check(refusedUnchecked > 0, 'passwords sent during a wait were not checked');
  let said = await tryPassword(page, password);
  // The server counted the last wrong one after it was sent, and answered this one before it
  // came back: within the 8 seconds it announced, the answer must be the wait.
  if (Date.now() - lastWrongSent < 8000) {
    check(/was not checked.*try again in \d+ seconds?/i.test(said),
          'during the wait even the right password is not checked, and the page says how long ' +
          `to wait: ${said}`);
  } else {
    console.log('note: the machine was too slow to send the right password during the wait');
  }
  await axe(page, 'the answer to the right password');
  while (said.includes('was not checked')) {
    await page.waitForTimeout(500);
    said = await tryPassword(page, password);
  }
  check(said.includes('You are logged in'), `after the wait the right password logs in: ${said}`);
}

async function screenshot(page) {
  await page.setViewportSize({ width: 1000, height: 900 });
  await openPrinter(page, 'embosser');
  await page.screenshot({ path: extra, fullPage: true });
  console.log(`screenshot: ${extra}`);
}

const modes = {
  accessibility, status, settings, braille, sides, remote, login, 'password-ends-sessions': passwordEndsSessions,
  throttle, screenshot, 'pause-words': pauseWords,
};
if (!modes[mode] || !base) {
  console.error('usage: node pages.mjs accessibility|status|settings|braille|sides|remote|login|' +
                'password-ends-sessions|throttle|screenshot|pause-words URL [...]');
  process.exit(100);
}
// A hung browser must not hold up the tests.
setTimeout(() => {
  console.log('FAILED: the pages did not answer within five minutes');
  showLogs();
  process.exit(99);
}, 300000).unref();
try {
  await startBrowser();
  await modes[mode](page);
} catch (e) {
  check(false, `the pages could be used: ${e.message}`);
} finally {
  await stopBrowser();
}
if (failures > 0) showLogs();
process.exit(failures);
