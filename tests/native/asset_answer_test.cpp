// Every answer of the asset server, over a small carried tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_tree.hpp"
#include "launcher/asset_answer.hpp"

namespace movra {
namespace {

CarriedFile carried(const char* path, std::string_view text) {
    return {path, reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

const char kIndex[] = "<!doctype html><title>Movra</title>\n";
const char kApp[] = "abcdefghijklmnopqrstuvwxyz";  // 26 bytes, easy to cut into ranges
const char kSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

// Sorted by path, as the build carries them.
const CarriedFile kFiles[] = {
    carried("UPPER.HTML", "<p>upper</p>"),
    carried("app.js", kApp),
    carried("assets/brick.svg", kSvg),
    carried("assets/icon.svg", kSvg),
    carried("assets/sub-note.html", "<p>note</p>"),
    carried("assets/sub/deep.json", "{}"),
    carried("empty.txt", ""),
    carried("index.html", kIndex),
    carried("manifest.json", "{\"name\":\"Movra\"}"),
    carried("noext", "plain"),
    carried("odd/a <b> & \"c\" d.txt", "odd name"),
    carried("odd/x:y.js", "colon"),
    carried("odd/\xe0\xa6\x87\xe0\xa6\x9f.svg", kSvg),  // Bengali name
    carried("styles.css", "body{}"),
    carried("sw.js", "self.x=1;"),
};
const CarriedTree kTree{kFiles, sizeof kFiles / sizeof kFiles[0]};

const char kNotFound[] = "404 page not found\n";
const char kHtml[] = "text/html; charset=utf-8";
const char kText[] = "text/plain; charset=utf-8";
const char kJs[] = "text/javascript; charset=utf-8";

struct Header {
    const char* name;
    const char* value;  // nullptr: the header must be absent
};

struct Case {
    const char* name;
    const char* method;
    std::string target;
    const char* range;
    int status;
    std::string body;
    std::vector<Header> headers;
    bool ifRange = false;
};

const Case kCases[] = {
    // Answer table, in order of precedence.
    {"root serves index.html", "GET", "/", "", 200, kIndex,
     {{"Content-Type", kHtml}, {"Accept-Ranges", "bytes"}, {"Content-Length", "36"}}},
    {"index.html redirects to ./", "GET", "/index.html", "", 301, "",
     {{"Location", "./"}, {"Content-Length", "0"}, {"Content-Type", nullptr}}},
    {"index.html redirect keeps the query", "GET", "/index.html?x=1", "", 301, "",
     {{"Location", "./?x=1"}}},
    {"index.html redirect with an empty query", "GET", "/index.html?", "", 301, "",
     {{"Location", "./"}}},
    {"index.html redirect whether or not it exists", "GET", "/assets/index.html", "", 301, "",
     {{"Location", "./"}}},
    {"index.html named through an escape", "GET", "/index%2ehtml", "", 301, "",
     {{"Location", "./"}}},
    {"nothing there is 404", "GET", "/downloads/x.exe", "", 404, kNotFound,
     {{"Content-Type", kText},
      {"X-Content-Type-Options", "nosniff"},
      {"Content-Length", "19"},
      {"Accept-Ranges", nullptr},
      {"Location", nullptr}}},
    {"folder without slash redirects", "GET", "/assets", "", 301, "",
     {{"Location", "assets/"}, {"Content-Length", "0"}}},
    {"folder redirect keeps the query", "GET", "/assets?v=2&w", "", 301, "",
     {{"Location", "assets/?v=2&w"}}},
    {"nested folder redirects to its last name", "GET", "/assets/sub", "", 301, "",
     {{"Location", "sub/"}}},
    {"file with trailing slash redirects", "GET", "/app.js/", "", 301, "",
     {{"Location", "../app.js"}}},
    {"file redirect keeps the query", "GET", "/app.js/?a=b", "", 301, "",
     {{"Location", "../app.js?a=b"}}},
    {"folder listing in name order, folders with slash", "GET", "/assets/", "", 200,
     "<pre>\n"
     "<a href=\"brick.svg\">brick.svg</a>\n"
     "<a href=\"icon.svg\">icon.svg</a>\n"
     "<a href=\"sub/\">sub/</a>\n"
     "<a href=\"sub-note.html\">sub-note.html</a>\n"
     "</pre>\n",
     {{"Content-Type", kHtml}, {"Content-Length", "145"}, {"Accept-Ranges", nullptr}}},
    {"listing escapes names in text and links", "GET", "/odd/", "", 200,
     "<pre>\n"
     "<a href=\"a%20%3Cb%3E%20%26%20%22c%22%20d.txt\">a &lt;b&gt; &amp; &#34;c&#34; d.txt</a>\n"
     "<a href=\"x%3Ay.js\">x:y.js</a>\n"
     "<a href=\"%E0%A6%87%E0%A6%9F.svg\">\xe0\xa6\x87\xe0\xa6\x9f.svg</a>\n"
     "</pre>\n",
     {{"Content-Type", kHtml}}},
    {"listing link reaches its file", "GET", "/odd/a%20%3Cb%3E%20%26%20%22c%22%20d.txt", "", 200,
     "odd name", {}},
    {"Bengali name reached through its link", "GET", "/odd/%E0%A6%87%E0%A6%9F.svg", "", 200, kSvg,
     {{"Content-Type", "image/svg+xml"}}},
    {"file answers its bytes", "GET", "/app.js", "", 200, kApp,
     {{"Content-Type", kJs}, {"Accept-Ranges", "bytes"}, {"Content-Length", "26"}}},
    {"query does not change a file", "GET", "/app.js?v=3", "", 200, kApp, {}},

    // Type table.
    {"type .html", "GET", "/assets/sub-note.html", "", 200, "<p>note</p>", {{"Content-Type", kHtml}}},
    {"type .css", "GET", "/styles.css", "", 200, "body{}",
     {{"Content-Type", "text/css; charset=utf-8"}}},
    {"type .js for the service worker", "GET", "/sw.js", "", 200, "self.x=1;", {{"Content-Type", kJs}}},
    {"type .json", "GET", "/manifest.json", "", 200, "{\"name\":\"Movra\"}",
     {{"Content-Type", "application/json"}}},
    {"type .svg", "GET", "/assets/brick.svg", "", 200, kSvg, {{"Content-Type", "image/svg+xml"}}},
    {"extension matched in any case", "GET", "/UPPER.HTML", "", 200, "<p>upper</p>",
     {{"Content-Type", kHtml}}},
    {"unknown type sends no Content-Type", "GET", "/noext", "", 200, "plain",
     {{"Content-Type", nullptr}, {"Accept-Ranges", "bytes"}}},

    // Path cleaning: nothing outside the tree.
    {"no leading slash", "GET", "app.js", "", 200, kApp, {}},
    {"dot-dot at the root stays at the root", "GET", "/../app.js", "", 200, kApp, {}},
    {"dot-dot inside the tree", "GET", "/assets/../app.js", "", 200, kApp, {}},
    {"escaped dot-dot", "GET", "/%2e%2e/%2E%2E/app.js", "", 200, kApp, {}},
    {"escaped dot-dot and slashes out of the tree", "GET", "/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "", 404,
     kNotFound, {}},
    {"many dot-dots out of the tree", "GET", "/../../../../etc/passwd", "", 404, kNotFound, {}},
    {"doubled slashes", "GET", "//assets//brick.svg", "", 200, kSvg, {}},
    {"escaped slash", "GET", "/assets%2fbrick.svg", "", 200, kSvg, {}},
    {"escaped letter", "GET", "/ap%70.js", "", 200, kApp, {}},
    {"backslash is no separator", "GET", "/assets\\brick.svg", "", 404, kNotFound, {}},
    {"backslash dot-dot", "GET", "/assets/..\\..\\app.js", "", 404, kNotFound, {}},
    {"escaped backslash", "GET", "/assets%5cbrick.svg", "", 404, kNotFound, {}},
    {"NUL", "GET", "/app.js%00", "", 404, kNotFound, {}},
    {"NUL before an extension", "GET", "/app.js%00.svg", "", 404, kNotFound, {}},
    {"malformed escape", "GET", "/%zz", "", 400, "400 Bad Request\n",
     {{"Content-Type", kText}, {"X-Content-Type-Options", "nosniff"}}},
    {"cut escape", "GET", "/app.js%4", "", 400, "400 Bad Request\n", {}},
    {"absolute form", "GET", "http://127.0.0.1:19744/app.js", "", 200, kApp, {}},
    {"absolute form without a path", "GET", "HTTP://127.0.0.1:19744", "", 200, kIndex, {}},
    {"folder reached through dot redirects to its clean path", "GET", "/assets/.", "", 301, "",
     {{"Location", "/assets/"}}},
    {"root reached through dot", "GET", "/.", "", 301, "", {{"Location", "/"}}},
    {"file with doubled trailing slash", "GET", "/app.js//?q", "", 301, "",
     {{"Location", "/app.js?q"}}},
    {"folder with dot and slash lists", "GET", "/assets/sub/./", "", 200,
     "<pre>\n<a href=\"deep.json\">deep.json</a>\n</pre>\n", {}},
    {"control bytes of a query are escaped in Location", "GET", "/assets?a\r\nX: y", "", 301, "",
     {{"Location", "assets/?a%0D%0AX:%20y"}}},

    // Methods: every method is a read; HEAD has no body.
    {"HEAD of a file", "HEAD", "/", "", 200, "",
     {{"Content-Length", "36"}, {"Content-Type", kHtml}, {"Accept-Ranges", "bytes"}}},
    {"HEAD of a 404", "HEAD", "/missing", "", 404, "",
     {{"Content-Length", "19"}, {"Content-Type", kText}}},
    {"HEAD of a listing", "HEAD", "/assets/sub/", "", 200, "", {{"Content-Length", "47"}}},
    {"HEAD of a redirect", "HEAD", "/assets", "", 301, "", {{"Location", "assets/"}}},
    {"POST is a read", "POST", "/app.js", "", 200, kApp, {{"Content-Type", kJs}}},
    {"DELETE is a read", "DELETE", "/app.js", "", 200, kApp, {}},
    {"unknown method is a read", "BREW", "/styles.css", "", 200, "body{}", {}},
    {"POST to index.html redirects", "POST", "/index.html", "", 301, "", {{"Location", "./"}}},

    // Byte ranges.
    {"first bytes", "GET", "/app.js", "bytes=0-4", 206, "abcde",
     {{"Content-Range", "bytes 0-4/26"}, {"Content-Length", "5"}, {"Content-Type", kJs},
      {"Accept-Ranges", "bytes"}}},
    {"middle bytes", "GET", "/app.js", "bytes=10-12", 206, "klm", {{"Content-Range", "bytes 10-12/26"}}},
    {"suffix", "GET", "/app.js", "bytes=-3", 206, "xyz", {{"Content-Range", "bytes 23-25/26"}}},
    {"suffix longer than the file", "GET", "/app.js", "bytes=-100", 206, kApp,
     {{"Content-Range", "bytes 0-25/26"}}},
    {"open end", "GET", "/app.js", "bytes=20-", 206, "uvwxyz", {{"Content-Range", "bytes 20-25/26"}}},
    {"last past the end is cut", "GET", "/app.js", "bytes=24-1000", 206, "yz",
     {{"Content-Range", "bytes 24-25/26"}}},
    {"huge last is cut", "GET", "/app.js", "bytes=25-99999999999999999999999", 206, "z",
     {{"Content-Range", "bytes 25-25/26"}}},
    {"unit in any case and spaces in the list", "GET", "/app.js", "Bytes= 1-2 ,", 206, "bc",
     {{"Content-Range", "bytes 1-2/26"}}},
    {"first past the end is 416", "GET", "/app.js", "bytes=26-", 416, "416 Range Not Satisfiable\n",
     {{"Content-Range", "bytes */26"}, {"Content-Type", kText}, {"Content-Length", "26"}}},
    {"huge first is 416", "GET", "/app.js", "bytes=99999999999999999999999-", 416,
     "416 Range Not Satisfiable\n", {{"Content-Range", "bytes */26"}}},
    {"empty suffix is 416", "GET", "/app.js", "bytes=-0", 416, "416 Range Not Satisfiable\n",
     {{"Content-Range", "bytes */26"}}},
    {"several ranges send the whole file", "GET", "/app.js", "bytes=0-1,4-5", 200, kApp,
     {{"Content-Range", nullptr}, {"Content-Length", "26"}, {"Accept-Ranges", "bytes"}}},
    {"last before first sends the whole file", "GET", "/app.js", "bytes=5-2", 200, kApp,
     {{"Content-Range", nullptr}}},
    {"malformed range sends the whole file", "GET", "/app.js", "bytes=a-b", 200, kApp,
     {{"Content-Range", nullptr}}},
    {"missing dash sends the whole file", "GET", "/app.js", "bytes=5", 200, kApp, {}},
    {"other unit sends the whole file", "GET", "/app.js", "items=0-1", 200, kApp, {}},
    {"If-Range never matches: whole file", "GET", "/app.js", "bytes=0-4", 200, kApp,
     {{"Content-Range", nullptr}}, true},
    {"range of an empty file is ignored", "GET", "/empty.txt", "bytes=0-", 200, "",
     {{"Content-Length", "0"}, {"Content-Range", nullptr}}},
    {"range of the root's index", "GET", "/", "bytes=0-8", 206, "<!doctype",
     {{"Content-Range", "bytes 0-8/36"}}},
    {"range of a listing is ignored", "GET", "/assets/sub/", "bytes=0-4", 200,
     "<pre>\n<a href=\"deep.json\">deep.json</a>\n</pre>\n", {}},
    {"HEAD with a range", "HEAD", "/app.js", "bytes=0-4", 206, "",
     {{"Content-Range", "bytes 0-4/26"}, {"Content-Length", "5"}}},
    {"HEAD with an unsatisfiable range", "HEAD", "/app.js", "bytes=30-", 416, "",
     {{"Content-Range", "bytes */26"}}},
    {"POST ignores a range", "POST", "/app.js", "bytes=0-4", 200, kApp, {{"Content-Range", nullptr}}},
};

TEST(AssetAnswer, AnswersEveryCase) {
    const FileTree tree(kTree);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        AssetRequest request;
        request.method = c.method;
        request.target = c.target;
        request.range = c.range;
        request.ifRange = c.ifRange;
        const AssetAnswer answer = answerAsset(tree, request);

        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body(), c.body);
        for (const Header& h : c.headers) {
            const std::string expected = h.value == nullptr ? "" : h.value;
            EXPECT_EQ(answer.header(h.name), expected) << h.name;
        }
        // Every answer states its length; HEAD states the length of the read.
        ASSERT_FALSE(answer.header("Content-Length").empty());
        if (std::string_view(c.method) != "HEAD") {
            EXPECT_EQ(answer.header("Content-Length"), std::to_string(answer.body().size()));
        }
        // No validators, caching or compression, ever.
        for (const char* absent :
             {"Last-Modified", "ETag", "Cache-Control", "Expires", "Content-Encoding", "Date"})
            EXPECT_EQ(answer.header(absent), "") << absent;
    }
}

TEST(AssetAnswer, FilesAreViewsOfTheCarriedBytes) {
    const FileTree tree(kTree);
    AssetRequest request;
    request.method = "GET";
    request.target = "/app.js";
    request.range = "bytes=3-5";
    const AssetAnswer answer = answerAsset(tree, request);
    ASSERT_TRUE(answer.bodyIsCarried);
    EXPECT_EQ(answer.body().data(), reinterpret_cast<const char*>(kFiles[1].bytes) + 3);
}

TEST(AssetAnswer, EmptyTreeListsAnEmptyRoot) {
    // The build carries one placeholder row when the web folder is empty.
    const CarriedFile placeholder[] = {{"", nullptr, 0}};
    const FileTree tree(CarriedTree{placeholder, 1});
    AssetRequest request;
    request.method = "GET";
    request.target = "/";
    const AssetAnswer root = answerAsset(tree, request);
    EXPECT_EQ(root.status, 200);
    EXPECT_EQ(root.body(), "<pre>\n</pre>\n");
    request.target = "/app.js";
    EXPECT_EQ(answerAsset(tree, request).status, 404);
}

}  // namespace
}  // namespace movra
