#include "job/tactwrap_runs.h"

std::optional<DocumentKind> documentKind(std::string_view mimeType) {
    for (const DocumentFormat& format : documentFormats) {
        if (mimeType == format.mimeType) return format.kind;
    }
    return std::nullopt;
}

TactwrapRuns tactwrapRuns(DocumentKind kind, int copies, const std::string& document,
                          const std::vector<std::string>& extraArguments,
                          const std::vector<std::string>& translatorOptions) {
    TactwrapRuns result;
    auto add = [&](std::vector<std::string> run) {
        run.insert(run.end(), extraArguments.begin(), extraArguments.end());
        result.runs.push_back(std::move(run));
    };
    const std::string copiesOption = "/X:" + std::to_string(copies);
    switch (kind) {
        case DocumentKind::text:
        case DocumentKind::pdf:
        case DocumentKind::pictures: {
            std::vector<std::string> run{document, copiesOption};
            run.insert(run.end(), translatorOptions.begin(), translatorOptions.end());
            add(std::move(run));
            break;
        }
        case DocumentKind::embosserFile: add({document, "/RAW", copiesOption}); break;
        case DocumentKind::plainBraille:
            // /RAW cuts a header's and a trailer's worth of bytes from every copy but the first
            // and the last, which a file without them cannot spare. A run of one copy sends the
            // file whole, with the pause command after it; the last copy goes without.
            result.copyPerRun = true;
            for (int k = 1; k <= copies; ++k) {
                if (k < copies) {
                    add({document, "/RAW", "/X:1"});
                } else {
                    add({document, "/RAW", "/X:1", "/PAUSE:0"});
                }
            }
            break;
    }
    return result;
}
