// idletower-showcase: every screen of the game with real-world data, as pictures for a person to
// judge (showcase_run.h). Prints the table of what it wrote and every failure; exits 1 when
// anything failed, 2 when the flags do not read.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/showcase/showcase_options.h"
#include "tools/showcase/showcase_run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    showcase::ParsedFlags flags = showcase::ParseFlags(arguments);
    if (flags.help) {
        std::fputs(showcase::Usage().c_str(), stdout);
        return 0;
    }
    if (!flags.settings) {
        std::fprintf(stderr, "idletower-showcase: %s\n%s", flags.error.c_str(),
                     showcase::Usage().c_str());
        return 2;
    }
    flags.settings->progress = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    const showcase::RunReport report = showcase::RunShowcase(*flags.settings);
    std::fputs(showcase::FormatReport(report).c_str(), stdout);
    return report.failures.empty() ? 0 : 1;
}
