// The renderer map, the backend's use of it, and the transfer registries.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/renderers/transfer_registries.hpp"

namespace yat::winui {
namespace {

using testing::on_ui_thread;

// Props and patch have the same member but are different types on purpose: the boxed values are
// read back by type, and the test below passes the wrong one to see it ignored.
struct ComboProps {
    std::string text;
};
struct ComboPatch {
    std::string text;
};

// The renderer functions capture nothing, so they report into this shared list. It lives as long
// as the process, and a test that reads it has to clear it first.
std::vector<std::string>& renderer_calls() {
    static std::vector<std::string> calls;
    return calls;
}

// This record is meant to lose. Its create function returns 1 and logs "first", so the handle and
// the list both show if it was picked over second_combo, which returns 2.
PieceRenderer first_combo() {
    return {"yat.piece.combobox", [](WinuiBackend&, core::PropsRef, std::uint64_t) -> NativeHandle {
                renderer_calls().push_back("first");
                return 1;
            }};
}
PieceRenderer second_combo() {
    PieceRenderer renderer;
    renderer.kind = "yat.piece.combobox";
    renderer.create = [](WinuiBackend&, core::PropsRef props, std::uint64_t node) -> NativeHandle {
        // The typed read gives null when the props hold another type; the "?" makes that visible
        // in the recorded line instead of dereferencing null.
        const auto* combo = props.get<ComboProps>();
        renderer_calls().push_back("create " + (combo ? combo->text : std::string("?")) + " " + std::to_string(node));
        return 2;
    };
    renderer.update = [](WinuiBackend&, NativeHandle element, const core::BoxedProps& patch) {
        // A patch of a different type is skipped without a record, so an update that does not
        // belong to this renderer changes nothing.
        if (const auto* combo = patch.get<ComboPatch>())
            renderer_calls().push_back("update " + std::to_string(element) + " " + combo->text);
    };
    return renderer;
}
// Names a kind and leaves the rest of the record at its defaults; here it only has to count as a
// second kind.
PieceRenderer search_field() { return {"yat.piece.searchfield"}; }

// The tables hold functions that build records, not the records themselves. Their order in the
// gathered list decides which one wins, so later_table has to follow library_table.
constexpr RendererProducer library_table[] = {&first_combo, &search_field};
constexpr RendererProducer later_table[] = {&second_combo};

TEST(WinuiRenderers, ALaterRecordForAKindWinsWithOneWarning) {
    on_ui_thread([] {
        renderer_calls().clear();
        yat::testing::LogCapture log(LogLevel::warn);
        // Three records go in, two of them for the combo box, so the map ends with two entries and
        // one warning. The log capture must exist before this line, as the warning is raised while
        // the tables are gathered or the backend is built.
        WinuiBackend backend(gather_renderer_tables({library_table, later_table}));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "WARN  yat_spec: duplicate renderer for piece kind yat.piece.combobox — later "
                                   "registration wins"}));
        EXPECT_EQ(backend.renderers().size(), 2u);

        const ComboProps props{"hi"};
        EXPECT_EQ(backend.create_view("yat.piece.combobox", core::PropsRef::of(props), 9), 2u);
        backend.update_native(2, "yat.piece.combobox", core::BoxedProps::make(ComboPatch{"new"}), std::nullopt);
        // ComboProps is not ComboPatch, so the typed read returns null and no third line appears
        // in the list.
        backend.update_native(2, "yat.piece.combobox", core::BoxedProps::make(ComboProps{"other type"}), std::nullopt);
        EXPECT_EQ(renderer_calls(), (std::vector<std::string>{"create hi 9", "update 2 new"}));
    });
}

TEST(WinuiRenderers, AKindWithoutRendererGetsThePlaceholderLabelWithTheLoadedCallback) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        WinuiBackend backend;
        EXPECT_TRUE(backend.renderers().empty());
        // The kind has no renderer, yet the result is a real label showing the kind's name in
        // angle brackets. It is also given the loaded callback for node 3, so its size can be
        // reported like that of a rendered control.
        const NativeHandle label = backend.create_view("yat.piece.colorpicker", core::PropsRef(), 3);
        EXPECT_NE(label, 0u);
        backend.release_view(label);
    });
    // The exact trace also shows that release_view destroys the element once, after the callback
    // was attached.
    EXPECT_EQ(trace, (std::vector<std::string>{"yat_xaml_label_new(\"\u27e8yat.piece.colorpicker\u27e9\", 1)",
                                               "yat_xaml_on_control_loaded(#1, 3, #2)", "yat_xaml_destroy(#1)"}));
}

TEST(WinuiTransferRegistries, AReleasedElementIsForgotten) {
    on_ui_thread([] {
        // The registries are keyed by the handle's number, so 40 works here without an element
        // behind it.
        drop_targets().insert(40, spec::DropTarget{});
        drag_sources().insert(40, std::make_shared<const std::function<std::vector<spec::TransferItem>()>>());
        // Handles can be used again after an element is gone. Both registries therefore drop their
        // entry on this notice; otherwise a new element with handle 40 would inherit the old
        // registrations.
        spec::notify_native_view_destroyed(40);
        EXPECT_FALSE(drop_targets().get(40)) << "a later element with the handle is not a drop target";
        EXPECT_FALSE(drag_sources().get(40));
    });
}

TEST(WinuiTransferRegistries, ARebuiltFieldKeepsOnlyWhatTheOldOneWas) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        // Real elements: the shim's drag source body works on the element.
        void* old_field = yat_xaml_container_new();
        void* new_field = yat_xaml_container_new();
        const std::uint64_t old_handle = testing::handle_of(old_field), new_handle = testing::handle_of(new_field);
        // The old field is registered as a drag source but not as a drop target, which lets the
        // test see that moving does not invent the missing role.
        drag_sources().insert(old_handle, std::make_shared<const std::function<std::vector<spec::TransferItem>()>>());
        // Creating and registering have already written to the trace; clearing it leaves what the
        // move does by itself.
        trace.clear();
        move_transfer_registrations(old_handle, new_handle);
        EXPECT_FALSE(drag_sources().get(old_handle));
        EXPECT_TRUE(drag_sources().get(new_handle));
        EXPECT_FALSE(drop_targets().get(new_handle));
        // One shim call is expected: the new element is made a drag source. A second would mean it
        // had also been set up for drops.
        ASSERT_EQ(trace.size(), 1u);
        EXPECT_TRUE(trace[0].starts_with("yat_xaml_drag_source(")) << trace[0];
        yat_xaml_destroy(new_field);
        yat_xaml_destroy(old_field);
    });
}

TEST(WinuiTransferRegistries, DragsAndDropsReachTheElementsRegistrations) {
    on_ui_thread([] {
        // Shared ownership lets the handler keep the list by value, so the target stored in the
        // registry does not depend on this scope staying alive.
        auto dropped = std::make_shared<std::vector<std::string>>();
        drag_sources().insert(50, std::make_shared<const std::function<std::vector<spec::TransferItem>()>>([] {
            return std::vector<spec::TransferItem>{{{spec::TransferEntry::of("text/plain", "hello")}}};
        }));
        spec::DropTarget target;
        target.accepted_types = {"text/plain"};
        target.on_drop = [dropped](const std::vector<spec::TransferItem>& items, double, double, std::uint8_t,
                                   spec::DropOperation) {
            for (const auto& item : items)
                for (const auto& entry : item.entries)
                    dropped->emplace_back(entry.data->begin(), entry.data->end());
        };
        drop_targets().insert(60, std::move(target));

        std::uint64_t length = 0;
        // The callback returns the encoded items and writes their size to `length`. The buffer
        // stays valid until on_drag_release gets the same pointer and length.
        const std::uint8_t* bytes = callbacks::on_drag_start(reinterpret_cast<void*>(50), 1, 2, &length);
        ASSERT_NE(bytes, nullptr);
        // The offered types arrive as one newline-separated string; a single match with
        // accepted_types is enough, so image/png does not prevent acceptance.
        EXPECT_EQ(callbacks::on_drop_accept(reinterpret_cast<void*>(60), 1, 2, "text/plain\nimage/png", 1), 1);
        // The bytes from the drag are passed straight to the drop, so this checks that encoding
        // and decoding agree: "hello" has to come out unchanged.
        EXPECT_EQ(callbacks::on_drop(reinterpret_cast<void*>(60), 1, 2, bytes, length, 1), 1);
        callbacks::on_drop_leave(reinterpret_cast<void*>(60));
        // Released only after the drop has read the buffer; releasing it earlier would leave
        // on_drop with freed bytes.
        callbacks::on_drag_release(bytes, length);
        EXPECT_EQ(*dropped, std::vector<std::string>{"hello"});

        // Handle 51 has no drag source. `length` still holds the size of the earlier drag, so
        // reading 0 afterwards proves that the callback resets it along with returning null.
        EXPECT_EQ(callbacks::on_drag_start(reinterpret_cast<void*>(51), 1, 2, &length), nullptr);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(callbacks::on_drop_accept(reinterpret_cast<void*>(61), 1, 2, "text/plain", 1), 0);
    });
}

}  // namespace
}  // namespace yat::winui
