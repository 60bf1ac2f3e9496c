/*
 * Keeps the transfers in a list ordered by last step, with a map of iterators into it and a count
 * for each window. Entries come in through start and leave through remove, which keep the three in
 * agreement. The list's stable nodes let iterators and the pointers from find outlast other
 * entries' changes.
 */
#include "x11/outgoing_transfers.hpp"

#include <algorithm>

namespace yat::platform::win32::x11 {

void OutgoingTransfers::drop_abandoned(Instant now) {
    while (!by_age_.empty() && now - by_age_.front().last_step >= abandoned_after) remove(by_age_.begin(), true);
}

// The same instant at which drop_abandoned's >= holds, so a wake-up set for it finds the transfer
// due.
std::optional<Instant> OutgoingTransfers::next_abandoned() const {
    if (by_age_.empty()) return std::nullopt;
    return by_age_.front().last_step + abandoned_after;
}

void OutgoingTransfers::start(Transfer transfer) {
    const xcb_window_t requestor = transfer.requestor;
    // The window keeps a transfer throughout, so none of these releases it.
    if (auto same = by_key_.find(key(requestor, transfer.property)); same != by_key_.end()) remove(same->second, false);
    // Checked after the replacement above, which may already have freed a place. The search from
    // the front meets this window's stalest transfer first.
    if (auto count = per_window_.find(requestor); count != per_window_.end() && count->second >= per_requestor)
        remove(std::ranges::find(by_age_, requestor, &Transfer::requestor), false);
    if (by_age_.size() >= in_all) remove(by_age_.begin(), by_age_.front().requestor != requestor);
    by_age_.push_back(std::move(transfer));
    by_key_[key(requestor, by_age_.back().property)] = std::prev(by_age_.end());
    ++per_window_[requestor];
}

OutgoingTransfers::Transfer* OutgoingTransfers::find(xcb_window_t requestor, xcb_atom_t property) {
    auto found = by_key_.find(key(requestor, property));
    return found == by_key_.end() ? nullptr : &*found->second;
}

void OutgoingTransfers::stepped(Transfer& transfer, Instant now) {
    transfer.last_step = now;
    // Relinks the node without moving the transfer, so the caller's reference stays valid.
    by_age_.splice(by_age_.end(), by_age_, by_key_.at(key(transfer.requestor, transfer.property)));
}

void OutgoingTransfers::end(const Transfer& transfer) {
    remove(by_key_.at(key(transfer.requestor, transfer.property)), true);
}

void OutgoingTransfers::forget_requestor(xcb_window_t requestor) {
    if (!serves(requestor)) return;
    for (auto at = by_age_.begin(); at != by_age_.end();) {
        auto next = std::next(at);
        if (at->requestor == requestor) remove(at, false);
        at = next;
    }
}

void OutgoingTransfers::remove(Entries::iterator at, bool release) {
    const xcb_window_t requestor = at->requestor;
    by_key_.erase(key(requestor, at->property));
    by_age_.erase(at);
    auto count = per_window_.find(requestor);
    if (--count->second > 0) return;
    per_window_.erase(count);
    // Comes last, once the entry, its key and the count are gone.
    if (release) released_(requestor);
}

}  // namespace yat::platform::win32::x11
