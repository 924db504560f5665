#include "common/platform.hpp"

namespace movra {

std::string joinPieces(char separator, const std::vector<std::string>& pieces) {
    std::string joined;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;
        if (!joined.empty() && joined.back() != separator) joined += separator;
        joined += piece;
    }
    // Collapse doubled separators, keeping a leading pair (a Windows network path).
    std::string cleaned;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        const bool doubled = joined[i] == separator && !cleaned.empty() &&
                             cleaned.back() == separator && i > 1;
        if (!doubled) cleaned += joined[i];
    }
    return cleaned;
}

}  // namespace movra
