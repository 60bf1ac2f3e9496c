// Preprocessor helpers that expand the rows of tree_host_ops.def.
//
// A row's parameters are a parenthesised list of (type, name) pairs, at most
// eight; `YAT_TREE_PARAMS` turns them into a parameter list, `YAT_TREE_ARGS` into
// the moved arguments of a forwarding call, `YAT_TREE_BODY` the default column into
// `= 0;` or an inline body.
#pragma once

#define YAT_TREE_CAT_(a, b) a##b
#define YAT_TREE_CAT(a, b) YAT_TREE_CAT_(a, b)
#define YAT_TREE_EXPAND(...) __VA_ARGS__

#define YAT_TREE_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, n, ...) n
#define YAT_TREE_COUNT(...) YAT_TREE_COUNT_(__VA_ARGS__ __VA_OPT__(, ) 8, 7, 6, 5, 4, 3, 2, 1, 0)

#define YAT_TREE_MAP_0(m)
#define YAT_TREE_MAP_1(m, a) m a
#define YAT_TREE_MAP_2(m, a, ...) m a, YAT_TREE_MAP_1(m, __VA_ARGS__)
#define YAT_TREE_MAP_3(m, a, ...) m a, YAT_TREE_MAP_2(m, __VA_ARGS__)
#define YAT_TREE_MAP_4(m, a, ...) m a, YAT_TREE_MAP_3(m, __VA_ARGS__)
#define YAT_TREE_MAP_5(m, a, ...) m a, YAT_TREE_MAP_4(m, __VA_ARGS__)
#define YAT_TREE_MAP_6(m, a, ...) m a, YAT_TREE_MAP_5(m, __VA_ARGS__)
#define YAT_TREE_MAP_7(m, a, ...) m a, YAT_TREE_MAP_6(m, __VA_ARGS__)
#define YAT_TREE_MAP_8(m, a, ...) m a, YAT_TREE_MAP_7(m, __VA_ARGS__)
#define YAT_TREE_MAP__(m, ...) YAT_TREE_CAT(YAT_TREE_MAP_, YAT_TREE_COUNT(__VA_ARGS__))(m __VA_OPT__(, ) __VA_ARGS__)
#define YAT_TREE_MAP(m, params) YAT_TREE_MAP__(m, YAT_TREE_EXPAND params)

#define YAT_TREE_PARAM_(type, name) [[maybe_unused]] type name
#define YAT_TREE_TYPE_(type, name) type
#define YAT_TREE_ARG_(type, name) std::move(name)
#define YAT_TREE_NAME_(type, name) name

#define YAT_TREE_PARAMS(params) YAT_TREE_MAP(YAT_TREE_PARAM_, params)
#define YAT_TREE_TYPES(params) YAT_TREE_MAP(YAT_TREE_TYPE_, params)
#define YAT_TREE_ARGS(params) YAT_TREE_MAP(YAT_TREE_ARG_, params)
#define YAT_TREE_NAMES(params) YAT_TREE_MAP(YAT_TREE_NAME_, params)

#define YAT_TREE_BODY_pure = 0;
#define YAT_TREE_BODY_fallback(...) { return __VA_ARGS__; }
#define YAT_TREE_BODY(default_) YAT_TREE_CAT(YAT_TREE_BODY_, default_)
#define YAT_TREE_HAS_DEFAULT_pure false
#define YAT_TREE_HAS_DEFAULT_fallback(...) true
#define YAT_TREE_HAS_DEFAULT(default_) YAT_TREE_CAT(YAT_TREE_HAS_DEFAULT_, default_)
