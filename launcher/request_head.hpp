// A request head as the asset server reads it: Beast's parser with the
// server's limits, what each way a head read can end means for the session,
// and the asset request a complete head names. No sockets and no clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/system/error_code.hpp>

#include "launcher/asset_answer.hpp"
#include "launcher/local_store.hpp"

namespace movra {

// Request line and header fields together. Browsers send about 1 KiB; cookies
// that other programs on 127.0.0.1 set are sent here too, hence the room.
// A longer head gets 431 and the connection closes.
inline constexpr std::uint32_t kHeadLimit = 64 * 1024;
// Request bodies are read and dropped (every method is answered as a read),
// except the uploads of the local store, which have limits of their own.
// A longer body gets 413 and the connection closes.
inline constexpr std::uint64_t kBodyLimit = 1024 * 1024;

using RequestParser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

// Applies the head limit, and the largest body limit of any request, to a
// fresh parser; judgeHead applies the request's own limit to a declared
// length, and the session to the body it reads (bodyLimitOf).
void limitParser(RequestParser& parser);

// The body limit of the request a head names.
std::uint64_t bodyLimitOf(const RequestParser::value_type& head);

// What the session does once reading a head has ended.
struct HeadVerdict {
    enum Kind {
        Answer,        // the head is complete and no body follows
        ReadBody,      // a body follows: read and drop it, then answer
        SendContinue,  // as ReadBody, after "100 Continue"
        Refuse,        // answer `status` with Connection: close, then close
        Close,         // the client closed between requests: close quietly
        Reset,         // the client broke off: close at once, no answer
    };
    Kind kind = Answer;
    int status = 0;  // for Refuse
};

// `ec` is what the head read ended with; `received` holds the bytes read so
// far (the request line comes first), used to tell a version refusal apart;
// `headBytes` is how many bytes the parser took for the head. The parser
// applies its limit to the request line and to the fields each on their own,
// and to the search for the head's end from where its input begins, so how
// the bytes arrived could decide between 431 and an answer; the whole head's
// length is checked here.
HeadVerdict judgeHead(const RequestParser& parser, boost::system::error_code ec,
                      std::string_view received, std::size_t headBytes);

// The asset request that a complete head names. The views point into the
// head and into `range`, which receives the Range field (several fields are
// joined as one list, which is then answered with the whole file).
AssetRequest assetRequestOf(const RequestParser::value_type& head, std::string& range);

// The local store's view of a complete head; the body is left empty.
LocalRequest localRequestOf(const RequestParser::value_type& head);

// A head parsed from bytes at hand, as the session parses the bytes it reads.
struct ParsedHead {
    bool decided = false;  // false: the bytes end before the head does, within the limit
    HeadVerdict verdict;   // meaningful when decided
    bool keepAlive = false;
    int version = 0;  // 10 or 11
    std::string method;
    std::string target;
    std::string range;
    bool ifRange = false;

    // Views into this object.
    AssetRequest request() const;
};

ParsedHead parseHead(std::string_view bytes);

}  // namespace movra
