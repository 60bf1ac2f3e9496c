// VectorChanged: raised once per change through any view of the items, with
// handlers that may come and go while it is raised.
#include "xaml_fixture.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml_tests {
namespace {

namespace collections = ::xaml::Windows::Foundation::Collections;
using collections::CollectionChange;

// Keeps one (kind, index) pair per raise, in the order raised, so comparing the whole vector
// catches a missing, doubled or misplaced event.
struct Seen {
    std::vector<std::pair<CollectionChange, std::uint32_t>> changes;
    template <class T>
    collections::VectorChangedEventHandler<T> handler() {
        // The handler holds a plain pointer to this object, so the Seen must stay alive and in
        // place while the items can still change.
        return [this](const collections::IVector<T>&, const collections::IVectorChangedEventArgs& args) {
            changes.emplace_back(args.CollectionChange(), args.Index());
        };
    }
};

TEST(XamlVectorChanged, EveryChangeIsRaisedOnceWithItsKindAndPosition) {
    auto items = ::xaml::single_threaded_vector<int>({1, 2});
    Seen seen;
    items.VectorChanged(seen.handler<int>());
    items.Append(3);
    items.InsertAt(0, 0);
    // The items go from {1, 2} to {1, 2, 3}, {0, 1, 2, 3}, {0, 5, 2, 3}, {0, 5, 3} and {0, 5}, so
    // both removals report index 2.
    items.SetAt(1, 5);
    items.RemoveAt(2);
    items.RemoveAtEnd();
    items.Clear();
    const std::vector<std::pair<CollectionChange, std::uint32_t>> expected{
        {CollectionChange::ItemInserted, 2}, {CollectionChange::ItemInserted, 0}, {CollectionChange::ItemChanged, 1},
        {CollectionChange::ItemRemoved, 2},  {CollectionChange::ItemRemoved, 2},  {CollectionChange::Reset, 0}};
    EXPECT_EQ(seen.changes, expected);
    // A refused change raises nothing.
    EXPECT_THROW(items.RemoveAt(0), ::xaml::hresult_error);
    EXPECT_EQ(seen.changes.size(), expected.size());
}

TEST(XamlVectorChanged, HandlersThatGoWhileItIsRaisedAreNotCalled) {
    auto items = ::xaml::single_threaded_vector<int>();
    int first = 0, second = 0;
    ::xaml::event_token second_token;
    // Takes second_token by reference, since it is assigned only after this handler is registered.
    const ::xaml::event_token first_token = items.VectorChanged([&](const auto& sender, const auto&) {
        ++first;
        sender.VectorChanged(second_token);
    });
    second_token = items.VectorChanged([&](const auto&, const auto&) { ++second; });
    // The first handler revokes the second during this raise, before its turn comes.
    items.Append(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // With both handlers gone, the next append must leave first at 1.
    items.VectorChanged(first_token);
    items.Append(2);
    EXPECT_EQ(first, 1);
    // Revoking does not reset the caller's token.
    EXPECT_TRUE(first_token);
}

TEST(XamlVectorChanged, TheMenuItemsOfANavigationViewShareTheirHandlersAcrossViews) {
    run([] {
        muxc::NavigationView view;
        Seen seen;
        // The handler is added through one MenuItems() result and the changes come through later
        // ones.
        view.MenuItems().VectorChanged(seen.handler<::xaml::IInspectable>());
        view.MenuItems().Append(muxc::NavigationViewItem());
        view.MenuItems().Append(muxc::NavigationViewItem());
        view.MenuItems().RemoveAt(0);
        const std::vector<std::pair<CollectionChange, std::uint32_t>> expected{
            {CollectionChange::ItemInserted, 0}, {CollectionChange::ItemInserted, 1}, {CollectionChange::ItemRemoved, 0}};
        EXPECT_EQ(seen.changes, expected);
    });
}

}  // namespace
}  // namespace xaml_tests
