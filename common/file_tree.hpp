// A read-only view of a carried tree as folders and files.
#pragma once

#include <string_view>
#include <vector>

#include "common/carried_tree.hpp"

namespace movra {

class FileTree {
public:
    struct Entry {
        std::string_view name;  // last name only
        bool isFolder;
    };

    explicit FileTree(const CarriedTree& tree);

    // Paths are clean and relative to the root: no leading or doubled "/",
    // no "." or ".." segments, e.g. "assets/brick.svg"; "" is the root.

    // The file at the path, or nullptr.
    const CarriedFile* findFile(std::string_view path) const;
    // True for the root and for every folder implied by a file's path.
    bool isFolder(std::string_view path) const;
    // The folder's files and folders in byte order of their names;
    // empty when the path is not a folder.
    std::vector<Entry> list(std::string_view folder) const;

private:
    // Index into files_ of the first file whose path is not below `path`.
    std::size_t lowerBound(std::string_view path) const;

    std::vector<const CarriedFile*> files_;  // sorted by path
};

}  // namespace movra
