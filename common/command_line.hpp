// Windows command-line text for a program and its arguments.
#pragma once

#include <string>
#include <vector>

namespace movra {

// Quotes one argument so that the C runtime's and CommandLineToArgvW's parsing
// gives it back unchanged: wrapped in double quotes when it is empty or holds
// blanks or quotes, with backslashes before a quote and at the end doubled.
std::string quoteWindowsArgument(const std::string& argument);

// The program (quoted when it holds blanks) followed by every quoted argument.
std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace movra
