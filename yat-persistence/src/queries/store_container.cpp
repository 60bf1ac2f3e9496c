/*
 * Gives the query compiler a fixed copy of what the store knows about its models. build_container
 * reads the registrations and relation declarations once and moves the copies into a
 * StoreContainer, which then answers by model name without going back to the database state.
 * Registrations made later show up only in a newly built container.
 */
#include "store_container.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "store/database_state.hpp"
#include "yat/persistence/model_tables.hpp"
#include "yat/persistence/table_registration.hpp"

namespace yat::persistence {

namespace {

// What the compiler needs to know about one model. The name is the lookup key, while table_ref is
// the text that goes into SQL.
struct TableDescriptor {
    std::string name;
    std::string table_ref;
    std::string key_column;
    std::optional<std::pair<std::string, std::string>> full_text;  // reference, quoted bare name
    std::optional<std::string> full_text_key_column;
    std::optional<GeoIndex> geo;
    // Stays empty unless geo is set.
    std::string geo_table;
};

class StoreContainer final : public ModelContainer {
public:
    StoreContainer(std::vector<TableDescriptor> tables, std::vector<RelationDeclaration> relations, bool fold)
        : tables_(std::move(tables)), relations_(std::move(relations)), fold_(fold) {}

    // Finds the declaration by owner and relation name and returns a copy of its join, so filling
    // in the key below leaves the stored declaration as it was.
    std::optional<RelationJoin> relation(std::string_view owner, std::string_view name) const override {
        for (const auto& declaration : relations_) {
            if (declaration.owner_model != owner || declaration.relation != name) continue;
            RelationJoin join = declaration.join;
            // A declaration may leave the target key open; it is then taken from the target model.
            // If that model is not registered, the relation counts as not found.
            if (auto* target = std::get_if<TargetSideJoin>(&join); target && target->target_key_column.empty()) {
                auto* descriptor = find(declaration.target_model);
                if (!descriptor) return std::nullopt;
                target->target_key_column = descriptor->key_column;
            }
            return join;
        }
        return std::nullopt;
    }
    std::optional<std::string> key_column(std::string_view model) const override {
        if (auto* d = find(model)) return d->key_column;
        return std::nullopt;
    }
    std::string table_ref(std::string_view model) const override {
        if (auto* d = find(model)) return d->table_ref;
        // A model that is not registered is addressed by its own quoted name.
        return quote_ident(model);
    }
    std::optional<std::pair<std::string, std::string>> full_text(std::string_view model) const override {
        if (auto* d = find(model)) return d->full_text;
        return std::nullopt;
    }
    std::string full_text_key_column(std::string_view model) const override {
        if (auto* d = find(model); d && d->full_text_key_column) return *d->full_text_key_column;
        // Without a declared key column the full-text table is joined on its rowid.
        return "rowid";
    }
    // The index serves one pair of columns, so both names must match, latitude with latitude and
    // longitude with longitude.
    std::optional<std::string> geo_table(std::string_view model, std::string_view latitude,
                                         std::string_view longitude) const override {
        auto* d = find(model);
        if (!d || !d->geo || d->geo->latitude_column != latitude || d->geo->longitude_column != longitude)
            return std::nullopt;
        return d->geo_table;
    }
    bool has_fold() const override { return fold_; }

private:
    // The pointer leads into tables_, which does not change after construction, so it stays valid
    // as long as the container.
    const TableDescriptor* find(std::string_view model) const {
        auto found = std::find_if(tables_.begin(), tables_.end(), [&](const auto& d) { return d.name == model; });
        return found == tables_.end() ? nullptr : &*found;
    }

    std::vector<TableDescriptor> tables_;
    std::vector<RelationDeclaration> relations_;
    bool fold_;
};

}  // namespace

// Makes a new copy at each call, so a query is compiled against the registrations of that moment.
std::unique_ptr<ModelContainer> build_container(Database& database) {
    auto& state = database.state();
    std::vector<TableDescriptor> tables;
    {
        auto registrations = state.registrations.read();
        for (const auto& [id, registration] : *registrations) {
            const auto& info = registration->info();
            // Only the first key column is used, so a registration must have at least one.
            TableDescriptor d{info.name, table_reference(info), info.key_columns.front(), std::nullopt, std::nullopt,
                              info.geo, {}};
            if (info.full_text) {
                // The index table is named after the stored table: notes gives notes_fts, in the
                // same schema. The bare name is kept as well because MATCH is written against it.
                d.full_text.emplace(table_reference(info.schema, info.table + "_fts"), quote_ident(info.table + "_fts"));
                d.full_text_key_column = info.full_text->key_column;
            }
            if (info.geo) d.geo_table = table_reference(info.schema, info.table + "_geo");
            tables.push_back(std::move(d));
        }
    }
    return std::make_unique<StoreContainer>(std::move(tables), *state.relation_declarations.read(), state.fold_available);
}

}  // namespace yat::persistence
