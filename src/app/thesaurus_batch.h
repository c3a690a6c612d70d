#pragma once

// The batch form that makes the English thesaurus file:
// `kelvanor --make-thesaurus OUT [--mythes DAT]`. Without --mythes the MyThes data is looked for
// in `ProgramFolder`/PROOF, then in Debian's folder. Exit code 0 when OUT is written, 1 with a
// message on standard error, 2 for a usage error. No window is opened.

#include <string>
#include <vector>

namespace kelvanor::app {

bool IsMakeThesaurusCommandLine(int argc, char **argv);
std::string MakeThesaurusUsage();
int RunMakeThesaurus(int argc, char **argv);

}  // namespace kelvanor::app
