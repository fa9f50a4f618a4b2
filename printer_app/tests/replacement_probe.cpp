// A library that calls functions of its own, as PAPPL calls its internal functions. The tests
// link it twice, once with -Bsymbolic-functions, and replace its functions in the test program.
extern "C" {

int probeReplaced() { return 1; }
int probeUnexported() { return 1; }

// 2 when the call reached the test program's replacement, 1 when it stayed in the library.
int probeCallReplaced() { return probeReplaced(); }
int probeCallUnexported() { return probeUnexported(); }
}
