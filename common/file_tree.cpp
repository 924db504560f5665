#include "common/file_tree.hpp"

#include <algorithm>
#include <string>

namespace movra {

FileTree::FileTree(const CarriedTree& tree) {
    files_.reserve(tree.count);
    for (std::size_t i = 0; i < tree.count; ++i) {
        // An empty table carries one placeholder row with an empty path.
        if (tree.files[i].path != nullptr && tree.files[i].name().size() > 0)
            files_.push_back(&tree.files[i]);
    }
    std::sort(files_.begin(), files_.end(), [](const CarriedFile* a, const CarriedFile* b) {
        return a->name() < b->name();
    });
}

std::size_t FileTree::lowerBound(std::string_view path) const {
    auto at = std::lower_bound(files_.begin(), files_.end(), path,
                               [](const CarriedFile* file, std::string_view p) {
                                   return file->name() < p;
                               });
    return static_cast<std::size_t>(at - files_.begin());
}

const CarriedFile* FileTree::findFile(std::string_view path) const {
    if (path.empty()) return nullptr;
    const std::size_t at = lowerBound(path);
    if (at < files_.size() && files_[at]->name() == path) return files_[at];
    return nullptr;
}

namespace {

std::string folderPrefix(std::string_view folder) {
    std::string prefix(folder);
    if (!prefix.empty()) prefix += '/';
    return prefix;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool FileTree::isFolder(std::string_view path) const {
    if (path.empty()) return true;
    const std::string prefix = folderPrefix(path);
    const std::size_t at = lowerBound(prefix);
    return at < files_.size() && startsWith(files_[at]->name(), prefix);
}

std::vector<FileTree::Entry> FileTree::list(std::string_view folder) const {
    std::vector<Entry> entries;
    if (!isFolder(folder)) return entries;
    const std::string prefix = folderPrefix(folder);
    // Paths sharing a prefix are contiguous in sorted order.
    for (std::size_t i = lowerBound(prefix); i < files_.size(); ++i) {
        const std::string_view path = files_[i]->name();
        if (!startsWith(path, prefix)) break;
        const std::string_view rest = path.substr(prefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            entries.push_back({rest, false});
        } else {
            // A subfolder's paths are contiguous too: one entry for the run.
            const std::string_view sub = rest.substr(0, slash);
            if (entries.empty() || !entries.back().isFolder || entries.back().name != sub)
                entries.push_back({sub, true});
        }
    }
    // Path order puts "a-b" before "a/x"; names sort "a" before "a-b".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace movra
