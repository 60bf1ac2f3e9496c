// A parsed URL's parts and how it is written out again.
#include "yat/web/url.hpp"

#include "url_parser.hpp"

namespace yat::web {

std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool Url::is_special() const noexcept { return detail::is_special_scheme(scheme_); }

std::optional<std::uint16_t> Url::port_or_default() const noexcept {
    // The parser drops a default port, so an empty `port_` can still mean 80 or 443.
    return port_ ? port_ : default_port(scheme_);
}

std::string Url::path() const {
    if (opaque_path_) return *opaque_path_;
    std::string out;
    // Each segment brings its own slash: "a" and an empty segment give "/a/", and no segments give
    // an empty path.
    for (const std::string& segment : segments_) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

std::string Url::href() const {
    std::string out = scheme_;
    out.push_back(':');
    if (host_) {
        out += "//";
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) {
                out.push_back(':');
                out += password_;
            }
            out.push_back('@');
        }
        out += host_->serialize();
        if (port_) {
            out.push_back(':');
            out += std::to_string(*port_);
        }
    } else if (!opaque_path_ && segments_.size() > 1 && segments_[0].empty()) {
        // Keeps "web+demo:/.//p" from reading back as a host "p".
        out += "/.";
    }
    out += path();
    // Present but empty differs from absent: an empty query still writes its "?", and the fragment
    // below follows the same rule.
    if (query_) {
        out.push_back('?');
        out += *query_;
    }
    if (fragment_) {
        out.push_back('#');
        out += *fragment_;
    }
    return out;
}

std::string Url::origin() const {
    if (scheme_ == "blob") {
        const auto inner = Url::parse(path());
        // A blob URL carries another URL as its path and takes that one's origin. Only http and
        // https are accepted inside, so the recursion ends after one step.
        if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
        return "null";
    }
    // This also sends "file" to "null", as it has no default port.
    if (!default_port(scheme_)) return "null";
    std::string out = scheme_ + "://" + (host_ ? host_->serialize() : std::string());
    if (port_) out += ":" + std::to_string(*port_);
    return out;
}

}  // namespace yat::web
