// Which lines of the entry table (yat_xaml_api.def) are stubs. The owner
// column names the unit that holds an entry's body, or `stub` for a family not
// built yet; generators pick their form with `YAT_XAML_BY_KIND(prefix, owner)`,
// which is prefix##1 for a stub and prefix##0 for a built entry, so a new unit
// needs no line of its own anywhere.
#pragma once

#define YAT_XAML_PROBE_stub ~, 1
#define YAT_XAML_SECOND_(first, second, ...) second
#define YAT_XAML_SECOND(...) YAT_XAML_SECOND_(__VA_ARGS__)
#define YAT_XAML_CAT_(a, b) a##b
#define YAT_XAML_CAT(a, b) YAT_XAML_CAT_(a, b)
#define YAT_XAML_IS_STUB(owner) YAT_XAML_SECOND(YAT_XAML_PROBE_##owner, 0, ~)
#define YAT_XAML_BY_KIND(prefix, owner) YAT_XAML_CAT(prefix, YAT_XAML_IS_STUB(owner))
