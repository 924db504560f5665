// Files carried inside the executable: read-only byte tables with a sorted index.
#pragma once

#include <cstddef>
#include <string_view>

namespace movra {

struct CarriedFile {
    const char* path;            // relative to the tree root, '/'-separated, e.g. "assets/brick.svg"
    const unsigned char* bytes;
    std::size_t size;

    std::string_view name() const { return path; }
    std::string_view content() const {
        return {reinterpret_cast<const char*>(bytes), size};
    }
};

// Entries sorted by path (byte order); folders are implied by the paths.
struct CarriedTree {
    const CarriedFile* files;
    std::size_t count;
};

}  // namespace movra
