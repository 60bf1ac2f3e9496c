// libFuzzer entry: any bytes as an FTL resource, loaded into a bundle whose every
// message value and attribute is then formatted. Parsing must not crash, and no
// formatting may do more work than the resolver's limits allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "yat/localization/fluent/bundle.hpp"

namespace fluent = yat::localization::fluent;

namespace {

// Takes every argument, so that calls resolve their arguments as NUMBER would.
fluent::Value count(std::span<const fluent::Value> positional, const fluent::Args& named) {
    return fluent::number(static_cast<double>(positional.size() + named.size()));
}

void check(const fluent::Bundle& bundle, const fluent::Pattern& pattern) {
    std::vector<fluent::ResolverError> errors;
    fluent::FormatWork work;
    (void)bundle.format_pattern(pattern, nullptr, &errors, work);
    if (work.expansions > fluent::max_placeables + 1 || work.output_bytes > fluent::max_output_bytes ||
        work.variants_scanned > fluent::max_variants_scanned || work.argument_bytes > fluent::max_argument_bytes ||
        work.name_bytes > fluent::max_name_bytes)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    fluent::Bundle bundle(fluent::LanguageIdentifier{"en", {}, {}, {}});
    bundle.add_function("COUNT", count);
    auto resource = std::make_shared<const fluent::Resource>(fluent::parse_resource(source));
    (void)bundle.add_resource(resource);
    for (const fluent::Entry& entry : resource->entries) {
        if (entry.is_term) continue;
        if (entry.value) check(bundle, *entry.value);
        for (const auto& attribute : entry.attributes) check(bundle, attribute.value);
    }
    return 0;
}
