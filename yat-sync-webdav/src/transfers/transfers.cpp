// Verified file transfers: uploads staged under a random name, read back and
// compared with the local file, then moved onto the destination without
// overwriting it; downloads straight into the caller's sink.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "../store/store_requests.hpp"
#include "yat/base/unique_fd.hpp"
#include "yat/sync_webdav/from_dav.hpp"
#include "yat/sync_webdav/webdav_store.hpp"
#include "yat/web/codecs.hpp"

namespace yat::sync_webdav {

using yat::sync::RemoteErrorKind;
using yat::sync::UploadOutcome;
using namespace detail;
namespace de = yat::webdav::dav_error;

namespace {

// Call it right after the failing system call, before another call can change `errno`.
std::error_code last_error() { return {errno, std::generic_category()}; }

// Compares the read-back body with the local file while hashing it. The file is
// read in pieces of at most a buffer, never whole.
class VerifyingSink final : public yat::sync::ByteSink {
public:
    // The descriptor is borrowed and read from its current offset, so it must stay open and stand
    // at the start of the file when the body begins.
    explicit VerifyingSink(int fd) : fd_(fd) {}

    std::expected<void, std::error_code> write(std::span<const std::uint8_t> chunk) override {
        // Chunks and buffer need not line up. A chunk of 10000 bytes is compared as 8192 and then,
        // after a refill, 1808; the rest of the buffer waits for the next chunk.
        while (!chunk.empty()) {
            if (position_ == filled_) {
                auto refilled = refill();
                if (!refilled) return std::unexpected(refilled.error());
                if (filled_ == 0) return mismatch();  // the server holds more than the file
            }
            const std::size_t n = std::min(chunk.size(), filled_ - position_);
            if (std::memcmp(chunk.data(), buffer_.data() + position_, n) != 0) return mismatch();
            digest_.update(chunk.first(n));
            position_ += n;
            accepted_ += n;
            chunk = chunk.subspan(n);
        }
        return {};
    }

    // After the body: the file must end where the read-back ended.
    std::expected<void, std::error_code> finish() {
        // Bytes left in the buffer mean that the file is longer than the read-back. If none are
        // left, one more read must hit the end of the file. A difference is reported through
        // `mismatched()` only, so success here does not yet mean that the contents match.
        if (position_ != filled_) {
            mismatched_ = true;
            return {};
        }
        auto refilled = refill();
        if (!refilled) return std::unexpected(refilled.error());
        if (filled_ != 0) mismatched_ = true;
        return {};
    }

    bool mismatched() const noexcept { return mismatched_; }
    // The digest covers the bytes compared so far, so it describes the whole file only after
    // `finish()` has found no mismatch.
    std::array<std::uint8_t, 32> sha256() {
        std::array<std::uint8_t, 32> out{};
        const auto bytes = digest_.finish();
        std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
        return out;
    }

private:
    std::expected<void, std::error_code> refill() {
        position_ = 0;
        filled_ = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n >= 0) {
                filled_ = static_cast<std::size_t>(n);
                return {};
            }
            // A read interrupted by a signal is repeated. A count of 0 is the end of the file and
            // leaves the buffer empty.
            if (errno != EINTR) return std::unexpected(last_error());
        }
    }
    std::expected<void, std::error_code> mismatch() {
        // The flag lets `upload_task` tell differing contents from a failed local read, as both
        // end the write with an error.
        mismatched_ = true;
        return std::unexpected(std::make_error_code(std::errc::illegal_byte_sequence));
    }

    int fd_;
    std::array<std::uint8_t, 8192> buffer_{};
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    std::uint64_t accepted_ = 0;
    yat::web::Digester digest_{yat::web::DigestKind::Sha256};
    bool mismatched_ = false;
};

using PutResult = std::expected<void, yat::webdav::DavError>;

RemoteStore::Op<UploadOutcome> upload_task(Client client, RemotePath path, std::string name, std::string local_path,
                                           std::uint64_t limit, yat::sync::TransferObserver& observer) {
    auto destination = document_path(path, name);
    if (!destination) co_return std::unexpected(std::move(destination).error());

    // This descriptor stays open for the verification, while the upload itself opens `local_path`
    // by name. If the file is replaced in between, the two differ and the upload is not moved into
    // place.
    const yat::UniqueFd file(::open(local_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) co_return std::unexpected(RemoteError::from_io(last_error()));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) co_return std::unexpected(RemoteError::from_io(last_error()));
    const auto length = static_cast<std::uint64_t>(info.st_size);
    if (length > limit) co_return std::unexpected(RemoteError(RemoteErrorKind::TooLarge));

    RemotePath transfers;
    transfers.emplace_back(transfer_collection);
    if (auto ensured = co_await ensure_collection(client, transfers); !ensured)
        co_return std::unexpected(std::move(ensured).error());
    RemotePath staging = transfers;
    // A fresh name for each upload keeps parallel uploads, even of the same document, from
    // touching each other's staged file.
    auto temporary = document_path(staging, yat::web::random_uuid());
    if (!temporary) co_return std::unexpected(std::move(temporary).error());

    // The upload is sent once. A failure is not final yet: the server may have
    // stored the whole file before the answer was lost, which the read-back shows.
    PutResult put;
    std::uint64_t reported = 0;
    if (auto gate = client->check_network(); !gate) {
        put = std::unexpected(std::move(gate).error());
    } else {
        std::error_code size_error;
        // The size is taken again because the requests above took time, in which the path may have
        // come to name a larger file.
        const auto now = std::filesystem::file_size(local_path, size_error);
        if (size_error)
            put = std::unexpected(de::LocalIo{size_error});
        else if (now > limit)
            put = std::unexpected(de::Limit{});
    }
    // A default `PutResult` holds success, so this is true unless one of the checks above refused.
    if (put) {
        observer.progress(0);
        // Runs on the polling thread, woken by the transport whenever the count grew.
        auto report = [&observer, &reported, length](std::uint64_t uploaded) {
            // Keeps the reports rising and within the file: with a length of 100, counts of 40, 40
            // and 130 are reported as 40 and 100.
            const std::uint64_t value = std::min(uploaded, length);
            if (value > reported) {
                reported = value;
                observer.progress(value);
            }
        };
        auto sent = co_await client->put_file(*temporary, local_path, limit, report);
        if (!sent) {
            // Leaves before the read-back and the cleanup, so a file that already has the staging
            // name is neither moved nor deleted.
            if (status_of(sent.error()) == 412) co_return std::unexpected(RemoteError(RemoteErrorKind::BadResponse));
            put = std::unexpected(std::move(sent).error());
        } else if (reported < length) {
            // The transport may not have reported the last bytes, so a completed upload still ends
            // at the full length.
            reported = length;
            observer.progress(length);
        }
    }

    VerifyingSink verifier(file.get());
    // The initial `BadResponse` is what remains when the upload went through but the contents
    // differ.
    std::expected<UploadOutcome, RemoteError> result = std::unexpected(RemoteError(RemoteErrorKind::BadResponse));
    auto read_back = co_await client->download(*temporary, verifier, limit);
    std::expected<void, std::error_code> ended;
    // Meaningful only after a complete body; a broken read-back would look like a file that is too
    // long.
    if (read_back) ended = verifier.finish();
    if (read_back && !ended) {
        result = std::unexpected(RemoteError::from_io(ended.error()));
    } else if (read_back && !verifier.mismatched()) {
        // The `false` forbids overwriting, so a destination that appeared meanwhile gives 412 and
        // is kept.
        auto moved = co_await client->move_to(*temporary, *destination, false);
        if (moved)
            result = UploadOutcome{UploadOutcome::Kind::Stored, verifier.sha256()};
        else if (status_of(moved.error()) == 412)
            result = UploadOutcome{UploadOutcome::Kind::DestinationExists, {}};
        else
            result = std::unexpected(from_dav(std::move(moved).error()));
    } else if (!put) {
        // The upload's own failure explains a bad read-back better than the read-back.
        result = std::unexpected(from_dav(std::move(put).error()));
    } else if (!read_back && !verifier.mismatched()) {
        result = std::unexpected(from_dav(std::move(read_back).error()));
    }

    // A successful move has used up the staged file; the other results that get here try to remove
    // it. The answer is ignored, so a failed cleanup does not hide the real result.
    if (!result || result->kind != UploadOutcome::Kind::Stored) {
        const yat::webdav::Precondition unconditional{yat::webdav::precondition::None{}};
        (void)co_await client->delete_resource(*temporary, unconditional);
    }
    co_return result;
}

RemoteStore::Op<bool> upload_quietly(Client client, RemotePath path, std::string name, std::string local_path,
                                     std::uint64_t limit) {
    // Lives in this coroutine's frame, so the borrowed reference stays valid until the awaited
    // upload ends.
    yat::sync::SilentTransferObserver observer;
    auto outcome = co_await upload_task(std::move(client), std::move(path), std::move(name), std::move(local_path),
                                        limit, observer);
    if (!outcome) co_return std::unexpected(std::move(outcome).error());
    // True means that the destination already existed and was left alone, false that this call
    // stored the file.
    co_return outcome->kind == UploadOutcome::Kind::DestinationExists;
}

RemoteStore::Op<bool> download_task(Client client, RemotePath path, std::string name, yat::sync::ByteSink& sink,
                                    std::uint64_t limit) {
    auto relative = document_path(path, name);
    if (!relative) co_return std::unexpected(std::move(relative).error());
    auto got = co_await client->download(*relative, sink, limit);
    if (got) co_return true;
    // False means no such document. After other failures the sink may already hold part of the
    // body, which is not taken back here.
    if (status_of(got.error()) == 404) co_return false;
    co_return std::unexpected(from_dav(std::move(got).error()));
}

}  // namespace

RemoteStore::Op<UploadOutcome> WebDavStore::upload_file_observed(RemotePath path, std::string name,
                                                                 std::string local_path, std::uint64_t limit,
                                                                 yat::sync::TransferObserver& observer) {
    return upload_task(client_, std::move(path), std::move(name), std::move(local_path), limit, observer);
}

RemoteStore::Op<bool> WebDavStore::upload_file(RemotePath path, std::string name, std::string local_path,
                                               std::uint64_t limit) {
    return upload_quietly(client_, std::move(path), std::move(name), std::move(local_path), limit);
}

RemoteStore::Op<bool> WebDavStore::download_to(RemotePath path, std::string name, yat::sync::ByteSink& sink,
                                               std::uint64_t limit) {
    return download_task(client_, std::move(path), std::move(name), sink, limit);
}

}  // namespace yat::sync_webdav
