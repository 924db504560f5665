// The asset server's answers: request in, answer out, over the carried tree.
// No I/O and no clock; the session adds Date and Connection and moves the bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_tree.hpp"

namespace movra {

struct AssetRequest {
    std::string_view method;  // any method is answered as a read
    std::string_view target;  // request target as received: origin form or absolute form
    std::string_view range;   // value of the Range field; empty when absent
    bool ifRange = false;     // an If-Range field was sent (it never matches: no validators)
};

struct HttpHeader {
    std::string name;
    std::string value;
};

struct AssetAnswer {
    int status = 200;
    std::vector<HttpHeader> headers;  // always holds Content-Length
    // The body is either a view of carried bytes (never copied) or text made
    // for this answer. A HEAD answer has the head of the read and no body.
    std::string_view carried;
    std::string made;
    bool bodyIsCarried = false;

    std::string_view body() const { return bodyIsCarried ? carried : std::string_view(made); }
    // Value of the first header with that name (case-insensitive); empty when absent.
    std::string_view header(std::string_view name) const;
};

// The answer to one request.
AssetAnswer answerAsset(const FileTree& tree, const AssetRequest& request);

// A plain-text error answer: "<status> <reason>\n", except 404, whose text is
// "404 page not found\n". Also used by the session for requests it refuses.
AssetAnswer errorAnswer(int status, bool headOnly = false);

// Reason phrase of a status code this server sends.
std::string_view reasonPhrase(int status);

}  // namespace movra
