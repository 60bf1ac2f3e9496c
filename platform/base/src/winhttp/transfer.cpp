// A request's transfer on the engine thread: its libcurl handle, the answer's
// head, its end, its failures and its time-outs.
#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <string_view>

#include "yat/platform/ascii.hpp"
#include "winhttp/engine.hpp"
#include "yat/web/url.hpp"

namespace yat::platform::winhttp {

// Carries a request through libcurl on the engine thread: start_transfer sets up an easy handle
// and adds it to the session's multi handle, on_header gathers the answer's head, and
// finish_transfer follows a redirect or ends the request. Session::run drives these steps and
// drops requests marked done from its active list. An error is reported at most once, against the
// operation pending at that moment; with none pending it waits in r->error. The head is announced
// only when it is complete and the caller has asked for it.
void report_error(Session& s, const std::shared_ptr<Request>& r, DWORD_PTR api) {
    if (r->error_reported) return;
    r->error_reported = true;
    r->deadline.reset();
    s.notify(r, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR, WINHTTP_ASYNC_RESULT{api, r->error});
}

// Can be called again without harm, since in_multi guards the removal. The request stays in
// s.active until Session::run erases the done ones, so that list can be walked while this is
// called.
void stop_transfer(Session& s, Request& r) {
    if (r.in_multi) {
        curl_multi_remove_handle(s.multi, r.easy);
        r.in_multi = false;
    }
    r.done = true;
}

// Picks the operation that an error belongs to, earliest step first. A failed connect is thus
// reported against the send even when the caller has already asked for the response.
std::optional<DWORD_PTR> pending_operation(const Request& r) {
    if (!r.send_notified) return API_SEND_REQUEST;
    if (!r.writes.empty()) return API_WRITE_DATA;
    if (r.receive_called && !r.head_ready && !r.head_complete) return API_RECEIVE_RESPONSE;
    if (r.pending_read) return API_READ_DATA;
    return std::nullopt;
}

// With nothing pending no callback goes out; the code stays in r->error, where
// WinHttpReceiveResponse finds it.
void fail_transfer(Session& s, const std::shared_ptr<Request>& r, DWORD code) {
    stop_transfer(s, *r);
    r->error = code;
    if (const auto api = pending_operation(*r)) report_error(s, r, *api);
}

// Called both when the caller asks for the response and when the head completes; whichever comes
// second sends the notification.
void offer_head(Session& s, const std::shared_ptr<Request>& r) {
    if (!r->receive_called || !r->head_complete) return;
    {
        // WinHttpQueryHeaders reads head_ready on another thread. The lock ends before the
        // notification is queued, and the flag keeps it to one.
        std::lock_guard lock(r->mutex);
        if (r->head_ready) return;
        r->head_ready = true;
    }
    // The wait for the head is over, so a following read starts with a full time limit of its own.
    r->deadline.reset();
    s.notify(r, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE);
}

namespace {

// Accepts digits only, after trimming: "12" gives 12, while "", "+5" and "12a" give none.
std::optional<std::uint64_t> parse_length(std::string_view v) {
    v = trim(v);
    if (v.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        // Stops before the next step could overflow: an n of 1844674407370955160 still fits with
        // any last digit, one more is refused.
        if (n > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// Where the answer whose head `r.block` holds sends the request, when the
// request's policy follows it there; none to hand the answer over as it is.
std::optional<std::string> redirect_target(const Request& r) {
    const long status = r.block_status;
    if (r.redirect_policy == WINHTTP_OPTION_REDIRECT_POLICY_NEVER || r.uploading || r.websocket) return std::nullopt;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return std::nullopt;
    std::optional<std::string_view> location;
    // With several Location lines the last one wins.
    for (const auto& line : r.block) {
        const auto colon = line.find(':');
        if (colon != std::string::npos && lower_ascii(trim(std::string_view(line).substr(0, colon))) == "location")
            location = trim(std::string_view(line).substr(colon + 1));
    }
    if (!location || location->empty()) return std::nullopt;
    const auto base = yat::web::Url::parse(r.url);
    if (!base) return std::nullopt;
    const auto target = yat::web::Url::parse(*location, &*base);
    if (!target || (target->scheme() != "http" && target->scheme() != "https")) return std::nullopt;
    // Under this policy a step down from https is not followed, and the caller gets the redirect
    // answer itself.
    if (r.redirect_policy == WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP && base->scheme() == "https" &&
        target->scheme() == "http")
        return std::nullopt;
    // The fragment stays with the caller; it never goes on the wire.
    std::string href = target->href();
    if (const auto hash = href.find('#'); hash != std::string::npos) href.erase(hash);
    return href;
}

// libcurl passes one header line per call. A status line opens a block and the blank line closes
// it; only then is the head judged as interim, redirect or final. Every path returns n, since any
// other count makes libcurl abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t n = size * count;
    auto r = self(user);
    Session& s = *r->session;
    // Each line counts as progress: arm_deadline then starts the receive limit afresh.
    r->deadline.reset();
    if (r->head_complete) return n;  // trailers
    const std::string_view line(data, n);
    // Interim answers, redirects and the final answer each begin with a status line, so what an
    // earlier one left is dropped here.
    if (line.starts_with("HTTP/")) {
        r->block.clear();
        r->block_status = 0;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            std::uint64_t code = 0;
            // "HTTP/1.1 404 Not Found" gives 404. The bound ends the loop after a seventh
            // significant digit, so a long run of digits cannot overflow.
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9' && code < 1000000; ++i)
                code = code * 10 + static_cast<std::uint64_t>(line[i] - '0');
            r->block_status = static_cast<long>(code);
        }
    }
    r->block.emplace_back(line);
    if (trim(line).empty()) {
        if (r->block_status >= 100 && r->block_status < 200) {
            r->block.clear();  // an interim answer: the final one follows
            return n;
        }
        // The caller never sees this head; finish_transfer acts on redirect_to once the redirect's
        // body has been read.
        if (auto target = redirect_target(*r)) {
            r->redirect_to = std::move(*target);
            // Only a 303 changes the method; the other redirect codes repeat it.
            r->redirect_as_get = r->block_status == 303;
            r->block.clear();
            return n;
        }
        std::string text;
        bool content_length = false;
        // The lines keep their CRLFs and the closing blank line, and this joined text is what a
        // raw header query returns.
        for (const auto& l : r->block) {
            text += l;
            const auto colon = l.find(':');
            if (colon != std::string::npos && lower_ascii(trim(std::string_view(l).substr(0, colon))) == "content-length")
                content_length = true;
        }
        long version = 0;
        curl_easy_getinfo(r->easy, CURLINFO_HTTP_VERSION, &version);
        {
            // Status and text are read on callers' threads, and both must be in place before
            // offer_head sets head_ready.
            std::lock_guard lock(r->mutex);
            r->status = static_cast<DWORD>(r->block_status);
            r->head_text = std::move(text);
            r->http_version = version;
        }
        r->has_content_length = content_length;
        r->head_complete = true;
        r->block.clear();
        offer_head(s, r);
    }
    return n;
}

// libcurl calls this once a connection is ready, just before the request goes out on it. A
// followed redirect brings it here again, and send_notified keeps the completion to one.
int on_prerequest(void* user, char*, char*, int, int) {
    auto r = self(user);
    if (!r->send_notified) {
        r->send_notified = true;
        r->session->notify(r, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace

bool h2_keeps_early_answers() {
    // The version number packs major, minor and patch into a byte each, so 0x080000 is 8.0.0.
    static const bool keeps = curl_version_info(CURLVERSION_NOW)->version_num >= 0x080000;
    return keeps;
}

// Returns false without the request having joined the multi handle or s.active; the caller then
// marks it done and reports the error.
bool start_transfer(Session& s, const std::shared_ptr<Request>& r, DWORD total_length) {
    r->easy = curl_easy_init();
    if (r->easy == nullptr) return false;
    CURL* e = r->easy;
    std::optional<std::uint64_t> declared;
    // The length given to the send call wins, even when it is 0; a Content-Length header counts
    // only when that argument is the ignore value.
    if (total_length != WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH) declared = total_length;
    bool has_accept = false;
    bool has_expect = false;
    for (const auto& line : r->added_headers) {
        const auto colon = line.find(':');
        const std::string name = lower_ascii(trim(std::string_view(line).substr(0, colon)));
        const std::string_view value = colon == std::string::npos ? "" : trim(std::string_view(line).substr(colon + 1));
        if (name == "content-length") {
            // libcurl writes the length itself, from the upload size
            if (!declared) declared = parse_length(value);
            continue;
        }
        // The header itself is not passed on; the chunked flag makes the upload size unknown (-1)
        // further down.
        if (name == "transfer-encoding") {
            if (lower_ascii(value) == "chunked") r->chunked = true;
            continue;
        }
        if (name == "accept") has_accept = true;
        if (name == "expect") has_expect = true;
        r->header_list = curl_slist_append(r->header_list, line.c_str());
    }
    // libcurl's own defaults would add headers the caller did not ask for.
    if (!has_accept) r->header_list = curl_slist_append(r->header_list, "Accept:");
    // A name with nothing after its colon tells libcurl to leave that header out.
    if (!has_expect) r->header_list = curl_slist_append(r->header_list, "Expect:");

    const std::string method = r->method;
    const bool head = lower_ascii(method) == "head";
    // POST, PUT and PATCH upload even without a declared length, with size 0 unless chunked. HEAD
    // never does.
    r->uploading = !head && (r->chunked || declared.value_or(0) > 0 || method == "POST" || method == "PUT" ||
                             method == "PATCH");

    bool ok = true;
    // After the first option that fails, the rest are skipped and ok stays false, so one check at
    // the end covers them all.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
    set(CURLOPT_URL, r->url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
    set(CURLOPT_HTTPHEADER, r->header_list);
    set(CURLOPT_USERAGENT, s.agent.c_str());
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(r->connect_ms, 1)));
    set(CURLOPT_HTTP_VERSION, s.http2 && (!r->uploading || h2_keeps_early_answers()) ? long{CURL_HTTP_VERSION_2TLS}
                                                                                     : long{CURL_HTTP_VERSION_1_1});
    ok = ok && set_trust(e, *r);
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(r.get()));
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(r.get()));
    set(CURLOPT_PREREQFUNCTION, &on_prerequest);
    set(CURLOPT_PREREQDATA, static_cast<void*>(r.get()));
    // Without this libcurl would wait for the body that a HEAD answer's Content-Length announces
    // but never sends.
    if (head) set(CURLOPT_NOBODY, 1L);
    if (r->uploading) {
        set(CURLOPT_UPLOAD, 1L);
        // Large enough that a 65,536-byte piece stays one chunk on the wire.
        set(CURLOPT_UPLOAD_BUFFERSIZE, 131072L);
        set(CURLOPT_READFUNCTION, &on_upload);
        set(CURLOPT_READDATA, static_cast<void*>(r.get()));
        set(CURLOPT_INFILESIZE_LARGE, r->chunked ? curl_off_t{-1} : static_cast<curl_off_t>(declared.value_or(0)));
    }
    if (!ok) return false;
    if (curl_multi_add_handle(s.multi, e) != CURLM_OK) return false;
    // Set only after the add succeeded, so stop_transfer never removes a handle that was not
    // added.
    r->in_multi = true;
    // The callbacks above hold a bare pointer to the request; this shared reference keeps it alive
    // while the transfer runs.
    s.active.push_back(r);
    return true;
}

namespace {

// The redirect's body was read to its end (its connection stays usable); the
// same transfer goes on at the new address.
bool follow_redirect(Session& s, const std::shared_ptr<Request>& r) {
    // A finished handle starts again only when it is removed from the multi handle and added anew.
    curl_multi_remove_handle(s.multi, r->easy);
    r->in_multi = false;
    r->url = std::move(r->redirect_to);
    r->redirect_to.clear();
    bool ok = curl_easy_setopt(r->easy, CURLOPT_URL, r->url.c_str()) == CURLE_OK;
    if (r->redirect_as_get && lower_ascii(r->method) != "head") {
        r->method = "GET";
        ok = ok && curl_easy_setopt(r->easy, CURLOPT_CUSTOMREQUEST, "GET") == CURLE_OK;
    }
    // The redirect's own body is thrown away, so the reader gets only bytes of the answer that
    // follows.
    r->body.clear();
    r->body_pos = 0;
    r->block.clear();
    r->has_content_length = false;
    if (!ok || curl_multi_add_handle(s.multi, r->easy) != CURLM_OK) return false;
    r->in_multi = true;
    return true;
}

}  // namespace

void finish_transfer(Session& s, const std::shared_ptr<Request>& r, CURLcode result) {
    if (result == CURLE_OK && !r->redirect_to.empty()) {
        constexpr int most_redirects = 10;
        // The count rises before the test: the tenth redirect is still followed, the eleventh
        // fails. A followed request is not marked done and so stays in s.active.
        if (++r->redirects <= most_redirects && follow_redirect(s, r)) return;
        stop_transfer(s, *r);
        r->error = r->redirects > most_redirects ? ERROR_WINHTTP_REDIRECT_FAILED : ERROR_WINHTTP_INTERNAL_ERROR;
        if (const auto api = pending_operation(*r)) report_error(s, r, *api);
        return;
    }
    stop_transfer(s, *r);
    // A transfer that ended well without a final head, say after an interim answer alone, counts
    // as an empty reply.
    if (result == CURLE_OK && !r->head_complete) result = CURLE_GOT_NOTHING;
    // A body cut short of its declared length ends like a whole one, so the
    // reader's own length check names the shortfall; a cut chunked body has no
    // such check and must fail here.
    if (result == CURLE_PARTIAL_FILE && r->has_content_length) result = CURLE_OK;
    if (result != CURLE_OK) {
        r->error = map_curl_error(result, r->easy);
        if (const auto api = pending_operation(*r)) report_error(s, r, *api);
        return;
    }
    // A server may answer in full before it took the whole body (a 413, a
    // redirect): writes still held complete with their bytes unsent, so the
    // caller goes on to that answer.
    while (!r->writes.empty()) {
        // The length is copied first because pop_front destroys the entry.
        const DWORD length = r->writes.front().length;
        r->writes.pop_front();
        s.notify(r, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, length);
    }
    serve_read(s, r);
}

// Runs for the active requests on each turn of the engine loop. It starts a limit only when none
// is running, so repeated turns do not extend it; code that sees progress clears the deadline
// instead. A held write takes precedence over a wait for the head or a read.
void arm_deadline(const std::shared_ptr<Request>& r, Clock::time_point now) {
    if (r->done) {
        r->deadline.reset();
        return;
    }
    // Stays -1 when the caller waits for nothing; an idle request has no deadline.
    int ms = -1;
    if (!r->writes.empty())
        ms = r->send_ms;
    else if ((r->receive_called && !r->head_complete) || r->pending_read)
        ms = r->receive_ms;
    if (ms < 0) {
        r->deadline.reset();
    } else if (!r->deadline) {
        // "No limit" is the largest int here, so it still sets a deadline, about 24 days ahead.
        r->deadline = now + std::chrono::milliseconds(std::max(ms, 1));
    }
}

}  // namespace yat::platform::winhttp
