// libFuzzer target over the asset server's request handling: the bytes are
// read as a request head, as the session reads them, and the request it names
// is answered from the carried web tree and from a small tree of odd names.
// The same bytes are also answered directly, first line as the target and
// second line as the Range field, to reach targets the parser would refuse.
// Each answer is checked against what every answer must hold; a broken rule
// aborts, which libFuzzer reports as a finding.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/carried_tree.hpp"
#include "common/file_tree.hpp"
#include "launcher/asset_answer.hpp"
#include "launcher/request_head.hpp"

namespace movra {
const CarriedTree& carriedWebTree();
}

namespace {

using namespace movra;

CarriedFile carried(const char* path, std::string_view text) {
    return {path, reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Names that need escaping in links and Locations, nested folders, an empty file.
const CarriedTree& oddTree() {
    static const CarriedFile files[] = {
        carried("a b/%41.txt", "percent"),
        carried("a b/c:d.js", "colon"),
        carried("a b/q?x#y.json", "{}"),
        carried("empty.txt", ""),
        carried("index.html", "<!doctype html>"),
        carried("nested/deeper/index.html", "<p>deeper</p>"),
        carried("nested/file.svg", "<svg/>"),
        carried("\xe0\xa6\x87\xe0\xa6\x9f/\"<b>'&.html", "<p>odd</p>"),
    };
    static const CarriedTree tree{files, sizeof files / sizeof files[0]};
    return tree;
}

[[noreturn]] void broken(const char* rule, std::string_view detail) {
    std::fprintf(stderr, "broken rule: %s [%.*s]\n", rule, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

void require(bool holds, const char* rule, std::string_view detail = {}) {
    if (!holds) broken(rule, detail);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool inside(const CarriedTree& tree, std::string_view body) {
    if (body.empty()) return true;
    for (std::size_t i = 0; i < tree.count; ++i) {
        const std::string_view file = tree.files[i].content();
        if (body.data() >= file.data() && body.data() + body.size() <= file.data() + file.size())
            return true;
    }
    return false;
}

std::uint64_t number(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        require(c >= '0' && c <= '9', "digits only", digits);
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// What every answer holds, whatever was asked.
void checkAnswer(const CarriedTree& carriedTree, const AssetAnswer& answer, bool head) {
    const int status = answer.status;
    require(status == 200 || status == 206 || status == 301 || status == 400 || status == 404 ||
                status == 413 || status == 416 || status == 431 || status == 505,
            "a status the server sends");
    for (const HttpHeader& field : answer.headers) {
        require(!field.name.empty(), "header name");
        for (char c : field.value)
            require(c != '\r' && c != '\n' && c != '\0', "header values hold no CR, LF or NUL",
                    field.value);
    }
    const std::string_view length = answer.header("Content-Length");
    require(!length.empty(), "Content-Length always");
    if (head) require(answer.body().empty(), "HEAD has no body");
    else require(number(length) == answer.body().size(), "Content-Length is the body's size", length);
    if (answer.bodyIsCarried) require(inside(carriedTree, answer.body()), "carried bodies lie in the tree");

    const std::string_view location = answer.header("Location");
    require((status == 301) == !location.empty(), "Location exactly on 301");
    if (!location.empty()) {
        // A relative reference within this origin: no scheme, no authority.
        require(!startsWith(location, "//"), "no scheme-relative Location", location);
        const std::string_view beforePath = location.substr(0, location.find_first_of("/?"));
        require(beforePath.find(':') == std::string_view::npos, "no scheme in Location", location);
    }

    if (status == 206) {
        const std::string_view range = answer.header("Content-Range");
        require(startsWith(range, "bytes "), "Content-Range unit", range);
        const std::size_t dash = range.find('-');
        const std::size_t slash = range.find('/');
        require(dash != std::string_view::npos && slash != std::string_view::npos && dash < slash,
                "Content-Range form", range);
        const std::uint64_t first = number(range.substr(6, dash - 6));
        const std::uint64_t last = number(range.substr(dash + 1, slash - dash - 1));
        const std::uint64_t size = number(range.substr(slash + 1));
        require(first <= last && last < size, "Content-Range within the file", range);
        require(last - first + 1 == number(length), "Content-Range matches the length", range);
    }
}

// GET and HEAD of the same request: HEAD gets GET's head without the body.
void answerBoth(const CarriedTree& carriedTree, const FileTree& tree, AssetRequest request) {
    request.method = "GET";
    const AssetAnswer get = answerAsset(tree, request);
    checkAnswer(carriedTree, get, false);
    require(get.status != 413 && get.status != 431 && get.status != 505, "only the session refuses");
    request.method = "HEAD";
    const AssetAnswer head = answerAsset(tree, request);
    checkAnswer(carriedTree, head, true);
    require(head.status == get.status, "HEAD status is GET's");
    require(head.headers.size() == get.headers.size(), "HEAD headers are GET's");
    for (std::size_t i = 0; i < get.headers.size(); ++i)
        require(head.headers[i].name == get.headers[i].name &&
                    head.headers[i].value == get.headers[i].value,
                "HEAD headers are GET's", get.headers[i].name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FileTree webTree(carriedWebTree());
    static const FileTree odd(oddTree());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // As the session reads it.
    const ParsedHead parsed = parseHead(bytes);
    if (parsed.decided) {
        const HeadVerdict::Kind kind = parsed.verdict.kind;
        if (kind == HeadVerdict::Refuse) {
            const int status = parsed.verdict.status;
            require(status == 400 || status == 413 || status == 431 || status == 505, "refusal status");
            checkAnswer(carriedWebTree(), errorAnswer(status, false), false);
        }
        if (kind == HeadVerdict::Answer || kind == HeadVerdict::ReadBody ||
            kind == HeadVerdict::SendContinue) {
            require(parsed.version == 10 || parsed.version == 11, "version 1.0 or 1.1");
            const std::size_t headEnd = bytes.find("\r\n\r\n");
            require(headEnd != std::string_view::npos && headEnd + 4 <= kHeadLimit,
                    "heads over the limit are refused");
            const AssetRequest request = parsed.request();
            const AssetAnswer answer = answerAsset(webTree, request);
            checkAnswer(carriedWebTree(), answer, request.method == "HEAD");
            answerBoth(oddTree(), odd, request);
        }
    } else {
        // The parser bounds the request line and the fields each by the
        // limit; a whole head over it is refused once it ends.
        require(bytes.size() < 2 * kHeadLimit, "an undecided head is bounded");
    }

    // Directly: first line the target, second line the Range field.
    const std::size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
    AssetRequest direct;
    direct.target = bytes.substr(0, lineEnd);
    if (lineEnd < bytes.size()) {
        const std::string_view rest = bytes.substr(lineEnd + 1);
        direct.range = rest.substr(0, rest.find('\n'));
    }
    direct.ifRange = size > 0 && (data[0] & 1) != 0;
    answerBoth(carriedWebTree(), webTree, direct);
    answerBoth(oddTree(), odd, direct);
    return 0;
}
