#include "launcher/asset_answer.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace movra {

namespace {

// ---- Text helpers ----------------------------------------------------------

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

const char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

// Percent-encodes every byte of a path segment except the unreserved ones, so
// the result is safe as a relative reference (no ':' scheme, '?', '#', '/')
// and inside a header value or an HTML attribute.
std::string encodeSegment(std::string_view segment) {
    std::string out;
    for (char ch : segment) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) out += ch;
        else appendEscaped(out, c);
    }
    return out;
}

// An absolute path with each segment encoded.
std::string encodePath(std::string_view path) {
    std::string out;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        out += encodeSegment(path.substr(from, slash - from));
        if (slash < path.size()) out += '/';
        from = slash + 1;
    }
    return out;
}

// The query as received, with bytes that may not appear in a header value encoded.
std::string headerSafeQuery(std::string_view query) {
    std::string out;
    for (char ch : query) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7f) out += ch;
        else appendEscaped(out, c);
    }
    return out;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&#34;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// ---- Request target ----------------------------------------------------------

struct Target {
    std::string_view path;   // raw, still percent-encoded
    std::string_view query;  // raw, without the '?'
};

Target splitTarget(std::string_view target) {
    // Absolute form (RFC 9112 3.2.2): drop scheme and authority.
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (target.size() >= scheme.size() && equalsNoCase(target.substr(0, scheme.size()), scheme)) {
            target.remove_prefix(scheme.size());
            target.remove_prefix(std::min(target.find_first_of("/?"), target.size()));
            break;
        }
    }
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {target, {}};
    return {target.substr(0, mark), target.substr(mark + 1)};
}

// Decodes %XX escapes into `out`; false when an escape is malformed.
bool percentDecode(std::string_view raw, std::string& out) {
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        if (i + 2 >= raw.size()) return false;
        const int hi = hexValue(raw[i + 1]);
        const int lo = hexValue(raw[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Resolves "." and "..", drops empty segments and any trailing "/";
// ".." at the root stays at the root. The result starts with "/".
std::string cleanPath(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string_view segment = path.substr(from, slash - from);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        from = slash + 1;
    }
    std::string out;
    for (std::string_view segment : segments) {
        out += '/';
        out += segment;
    }
    return out.empty() ? "/" : out;
}

std::string_view lastName(std::string_view cleaned) {
    return cleaned.substr(cleaned.rfind('/') + 1);
}

// ---- Types ------------------------------------------------------------------

// The type by extension; empty when unknown, and then no Content-Type is sent.
std::string_view contentType(std::string_view name) {
    static const struct {
        std::string_view extension;
        std::string_view type;
    } kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
    };
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view extension = name.substr(dot);
    for (const auto& row : kTypes)
        if (equalsNoCase(extension, row.extension)) return row.type;
    return {};
}

// ---- Ranges (RFC 9110 14) -----------------------------------------------------

struct ByteRange {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

std::string_view trimOws(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Digits only, at least one; saturates instead of overflowing.
std::optional<std::uint64_t> parseNumber(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    return value;
}

// One byte range of a non-empty file. A field that is malformed, names another
// unit or asks for several ranges is ignored: the whole file is sent.
ByteRange parseRange(std::string_view field, std::uint64_t size) {
    const ByteRange whole;
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos || !equalsNoCase(field.substr(0, eq), "bytes")) return whole;

    std::string_view range;
    int rangeCount = 0;
    std::string_view set = field.substr(eq + 1);
    while (true) {
        const std::size_t comma = std::min(set.find(','), set.size());
        const std::string_view element = trimOws(set.substr(0, comma));
        if (!element.empty()) {  // empty list elements are allowed and ignored
            range = element;
            ++rangeCount;
        }
        if (comma == set.size()) break;
        set.remove_prefix(comma + 1);
    }
    if (rangeCount != 1) return whole;

    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view firstText = range.substr(0, dash);
    const std::string_view lastText = range.substr(dash + 1);

    if (firstText.empty()) {  // suffix: the last N bytes
        const auto length = parseNumber(lastText);
        if (!length) return whole;
        if (*length == 0) return {ByteRange::Unsatisfiable};
        return {ByteRange::Part, size - std::min(*length, size), size - 1};
    }
    const auto first = parseNumber(firstText);
    if (!first) return whole;
    std::uint64_t last = size - 1;
    if (!lastText.empty()) {
        const auto given = parseNumber(lastText);
        if (!given || *given < *first) return whole;
        last = std::min(*given, size - 1);
    }
    if (*first >= size) return {ByteRange::Unsatisfiable};
    return {ByteRange::Part, *first, last};
}

// ---- Answers ------------------------------------------------------------------

void addHeader(AssetAnswer& answer, std::string name, std::string value) {
    answer.headers.push_back({std::move(name), std::move(value)});
}

void setMadeBody(AssetAnswer& answer, std::string text, bool headOnly) {
    addHeader(answer, "Content-Length", std::to_string(text.size()));
    if (!headOnly) answer.made = std::move(text);
}

AssetAnswer redirect(std::string location, std::string_view query, bool headOnly) {
    AssetAnswer answer;
    answer.status = 301;
    if (!query.empty()) location += "?" + headerSafeQuery(query);
    addHeader(answer, "Location", std::move(location));
    setMadeBody(answer, {}, headOnly);
    return answer;
}

AssetAnswer listing(const FileTree& tree, std::string_view folder, bool headOnly) {
    std::string page = "<pre>\n";
    for (const FileTree::Entry& entry : tree.list(folder)) {
        std::string name(entry.name);
        std::string href = encodeSegment(entry.name);
        if (entry.isFolder) {
            name += '/';
            href += '/';
        }
        page += "<a href=\"" + escapeHtml(href) + "\">" + escapeHtml(name) + "</a>\n";
    }
    page += "</pre>\n";

    AssetAnswer answer;
    addHeader(answer, "Content-Type", "text/html; charset=utf-8");
    setMadeBody(answer, std::move(page), headOnly);
    return answer;
}

AssetAnswer fileAnswer(const CarriedFile& file, const AssetRequest& request, bool headOnly) {
    const std::uint64_t size = file.size;
    ByteRange range;
    const bool rangesApply = request.method == "GET" || request.method == "HEAD";
    if (rangesApply && !request.range.empty() && !request.ifRange && size > 0)
        range = parseRange(request.range, size);

    if (range.kind == ByteRange::Unsatisfiable) {
        AssetAnswer answer = errorAnswer(416, headOnly);
        addHeader(answer, "Content-Range", "bytes */" + std::to_string(size));
        addHeader(answer, "Accept-Ranges", "bytes");
        return answer;
    }

    AssetAnswer answer;
    const std::string_view type = contentType(file.name());
    if (!type.empty()) addHeader(answer, "Content-Type", std::string(type));
    addHeader(answer, "Accept-Ranges", "bytes");
    std::string_view bytes = file.content();
    if (range.kind == ByteRange::Part) {
        answer.status = 206;
        addHeader(answer, "Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                               std::to_string(range.last) + "/" +
                                               std::to_string(size));
        bytes = bytes.substr(static_cast<std::size_t>(range.first),
                             static_cast<std::size_t>(range.last - range.first + 1));
    }
    addHeader(answer, "Content-Length", std::to_string(bytes.size()));
    answer.bodyIsCarried = true;
    if (!headOnly) answer.carried = bytes;
    return answer;
}

}  // namespace

std::string_view AssetAnswer::header(std::string_view name) const {
    for (const HttpHeader& h : headers)
        if (equalsNoCase(h.name, name)) return h.value;
    return {};
}

std::string_view reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Content Too Large";
        case 416: return "Range Not Satisfiable";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        case 507: return "Insufficient Storage";
        default: return "Unknown";
    }
}

AssetAnswer errorAnswer(int status, bool headOnly) {
    AssetAnswer answer;
    answer.status = status;
    addHeader(answer, "Content-Type", "text/plain; charset=utf-8");
    addHeader(answer, "X-Content-Type-Options", "nosniff");
    std::string text = status == 404 ? std::string("404 page not found")
                                     : std::to_string(status) + " " + std::string(reasonPhrase(status));
    setMadeBody(answer, text + "\n", headOnly);
    return answer;
}

AssetAnswer answerAsset(const FileTree& tree, const AssetRequest& request) {
    const bool headOnly = request.method == "HEAD";
    const Target target = splitTarget(request.target);

    std::string path;
    if (!percentDecode(target.path, path)) return errorAnswer(400, headOnly);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');

    if (endsWith(path, "/index.html")) return redirect("./", target.query, headOnly);

    // No carried name holds a backslash or NUL; neither is ever a separator.
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return errorAnswer(404, headOnly);

    const std::string cleaned = cleanPath(path);
    const std::string_view relative = std::string_view(cleaned).substr(1);
    const CarriedFile* file = tree.findFile(relative);
    const bool folder = file == nullptr && tree.isFolder(relative);
    if (file == nullptr && !folder) return errorAnswer(404, headOnly);

    // The relative Locations below resolve against a clean request path; for
    // one that still held "." or doubled slashes the clean path itself is sent.
    const bool trailingSlash = path.back() == '/';
    if (folder && !trailingSlash) {
        if (path != cleaned) {
            const std::string location = cleaned == "/" ? "/" : encodePath(cleaned) + "/";
            return redirect(location, target.query, headOnly);
        }
        return redirect(encodeSegment(lastName(cleaned)) + "/", target.query, headOnly);
    }
    if (file != nullptr && trailingSlash) {
        if (path != cleaned + "/") return redirect(encodePath(cleaned), target.query, headOnly);
        return redirect("../" + encodeSegment(lastName(cleaned)), target.query, headOnly);
    }

    if (folder) {
        const std::string index =
            relative.empty() ? std::string("index.html") : std::string(relative) + "/index.html";
        if (const CarriedFile* indexFile = tree.findFile(index))
            return fileAnswer(*indexFile, request, headOnly);
        return listing(tree, relative, headOnly);
    }
    return fileAnswer(*file, request, headOnly);
}

}  // namespace movra
