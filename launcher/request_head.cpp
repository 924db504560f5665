/*
 * Turns a request head parsed by Beast into a verdict (answer, read the body, send 100-continue,
 * refuse with a status, reset or close) and into the plain request structs. limitParser has to run
 * before a parser is fed, and judgeHead takes the parser once the head is complete or an error has
 * stopped it. parseHead takes the same path over bytes in memory and copies the results out,
 * because its parser ends with the call.
 */
#include "launcher/request_head.hpp"

#include <algorithm>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

namespace movra {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

// The parser takes only 1.0 and 1.1; a well-formed "HTTP/d.d" of another
// major version is told apart from a malformed request line.
bool otherMajorVersion(std::string_view received) {
    std::string_view line = received.substr(0, received.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Nine is a space plus the eight characters of "HTTP/d.d"; shorter lines would make the
    // indexing below run out of range.
    if (line.size() < 9) return false;
    const std::string_view version = line.substr(line.size() - 8);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "GET / HTTP/2.0" gives true and so 505; "GET / HTTP/1.7" gives false and so 400.
    return line[line.size() - 9] == ' ' && version.substr(0, 5) == "HTTP/" && digit(version[5]) &&
           version[6] == '.' && digit(version[7]) && version[5] != '1';
}

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

}  // namespace

void limitParser(RequestParser& parser) {
    parser.header_limit(kHeadLimit);
    // Method and target are not known yet, so the parser gets the largest limit of all; judgeHead
    // applies the request's own.
    parser.body_limit(std::max(kBodyLimit, std::max(kPictureLimit, kBackupLimit)));
}

// A local limit of 0 means the target and method have no upload limit of their own, so kBodyLimit
// applies instead.
std::uint64_t bodyLimitOf(const RequestParser::value_type& head) {
    const std::uint64_t local = localBodyLimit(view(head.method_string()), view(head.target()));
    return local > 0 ? local : kBodyLimit;
}

HeadVerdict judgeHead(const RequestParser& parser, error_code ec, std::string_view received,
                      std::size_t headBytes) {
    using Kind = HeadVerdict::Kind;
    if (ec == http::error::end_of_stream) return {Kind::Close};  // closed between requests
    if (ec == http::error::header_limit) return {Kind::Refuse, 431};
    if (ec == http::error::body_limit) return {Kind::Refuse, 413};  // told by Content-Length
    if (ec == http::error::bad_version) return {Kind::Refuse, otherMajorVersion(received) ? 505 : 400};
    if (ec == http::error::partial_message) return {Kind::Reset};  // closed mid-head
    // Compares categories, not codes: whatever other Beast HTTP error is left gets 400, so the
    // codes with their own verdict must be tested above.
    if (ec && ec.category() == http::make_error_code(http::error::bad_target).category())
        return {Kind::Refuse, 400};
    if (ec) return {Kind::Reset};
    const auto& head = parser.get();
    const auto declared = parser.content_length();
    // A declared length equal to the limit still passes; a chunked body declares none and is not
    // judged here.
    if (declared && *declared > bodyLimitOf(head)) return {Kind::Refuse, 413};  // as the parser would
    if (headBytes > kHeadLimit) return {Kind::Refuse, 431};

    // HTTP/1.1 requires exactly one Host field (RFC 9112 3.2).
    const std::size_t hosts = head.count(http::field::host);
    // Beast writes version 1.1 as 11. A 1.0 request may leave Host out, but two Host fields are
    // refused in either version.
    if (hosts > 1 || (head.version() == 11 && hosts == 0)) return {Kind::Refuse, 400};

    // Tested before Expect, so a request without a body is answered with no interim 100.
    if (parser.is_done()) return {Kind::Answer};
    if (head.version() == 11 && beast::iequals(head[http::field::expect], "100-continue"))
        return {Kind::SendContinue};
    return {Kind::ReadBody};
}

// Repeated Range fields are joined in order: "bytes=0-1" and "bytes=4-5" become "bytes=0-1,
// bytes=4-5". The caller supplies the string that holds the result.
AssetRequest assetRequestOf(const RequestParser::value_type& head, std::string& range) {
    range.clear();
    const auto ranges = head.equal_range(http::field::range);
    for (auto field = ranges.first; field != ranges.second; ++field) {
        if (!range.empty()) range += ", ";
        range += view(field->value());
    }
    AssetRequest request;
    request.method = view(head.method_string());
    request.target = view(head.target());
    request.range = range;
    request.ifRange = head.count(http::field::if_range) > 0;
    return request;
}

// The fields are views into the head, which must outlive the request; the body stays empty here.
LocalRequest localRequestOf(const RequestParser::value_type& head) {
    LocalRequest request;
    request.method = view(head.method_string());
    request.target = view(head.target());
    request.host = view(head[http::field::host]);
    request.origin = view(head[http::field::origin]);
    request.marker = view(head["X-Movra-Local"]);
    return request;
}

ParsedHead parseHead(std::string_view bytes) {
    ParsedHead parsed;
    RequestParser parser;
    limitParser(parser);
    error_code ec;
    // As Beast's read loop does: offer what is left until the head is done
    // or the parser asks for bytes that are not there.
    std::string_view rest = bytes;
    std::size_t headBytes = 0;
    while (!parser.is_header_done()) {
        const std::size_t used = parser.put(boost::asio::buffer(rest.data(), rest.size()), ec);
        rest.remove_prefix(used);
        headBytes += used;
        // need_more after some progress means another try with the remaining bytes; with no
        // progress the head is incomplete, and decided is left unset.
        if (ec == http::error::need_more) {
            if (used > 0) continue;
            return parsed;  // undecided
        }
        break;
    }
    parsed.decided = true;
    parsed.verdict = judgeHead(parser, ec, bytes, headBytes);
    // With an incomplete head only the verdict is filled in; a complete but refused one still gets
    // its fields below.
    if (!parser.is_header_done()) return parsed;

    const auto& head = parser.get();
    parsed.keepAlive = parser.keep_alive();
    parsed.version = static_cast<int>(head.version());
    const AssetRequest request = assetRequestOf(head, parsed.range);
    parsed.method = std::string(request.method);
    parsed.target = std::string(request.target);
    parsed.ifRange = request.ifRange;
    return parsed;
}

AssetRequest ParsedHead::request() const {
    AssetRequest asked;
    asked.method = method;
    asked.target = target;
    asked.range = range;
    asked.ifRange = ifRange;
    return asked;
}

}  // namespace movra
