#pragma once
// ENG_FIELDS(Type, a, b, c): names a plain record's fields once, next to the
// type and in its namespace, for the JSON writer and reader (json_record.h).
// Expands to
//   template <class V> void EngFields(V& v, Type& r) { v("a", r.a); v("b", r.b); ... }
// which argument-dependent lookup finds. Up to 64 fields.
//
// A record may instead carry the member form itself:
//   template <class V> void Fields(V& v) { v("a", a); v("b", b); }

#define ENG_FIELDS(Type, ...)                                 \
  template <class EngV>                                       \
  inline void EngFields(EngV& eng_v, Type& eng_r) {           \
    ENG_DETAIL_FOREACH(ENG_DETAIL_FIELD, __VA_ARGS__)         \
  }
#define ENG_DETAIL_FIELD(f) eng_v(#f, eng_r.f);

// Argument counting and a for-each over up to 64 names.
#define ENG_DETAIL_NARGS(...) ENG_DETAIL_NARGS_(__VA_ARGS__, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define ENG_DETAIL_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62, _63, _64, N, ...) N
#define ENG_DETAIL_CAT(a, b) ENG_DETAIL_CAT_(a, b)
#define ENG_DETAIL_CAT_(a, b) a##b
#define ENG_DETAIL_FE_1(m, x) m(x)
#define ENG_DETAIL_FE_2(m, x, ...) m(x) ENG_DETAIL_FE_1(m, __VA_ARGS__)
#define ENG_DETAIL_FE_3(m, x, ...) m(x) ENG_DETAIL_FE_2(m, __VA_ARGS__)
#define ENG_DETAIL_FE_4(m, x, ...) m(x) ENG_DETAIL_FE_3(m, __VA_ARGS__)
#define ENG_DETAIL_FE_5(m, x, ...) m(x) ENG_DETAIL_FE_4(m, __VA_ARGS__)
#define ENG_DETAIL_FE_6(m, x, ...) m(x) ENG_DETAIL_FE_5(m, __VA_ARGS__)
#define ENG_DETAIL_FE_7(m, x, ...) m(x) ENG_DETAIL_FE_6(m, __VA_ARGS__)
#define ENG_DETAIL_FE_8(m, x, ...) m(x) ENG_DETAIL_FE_7(m, __VA_ARGS__)
#define ENG_DETAIL_FE_9(m, x, ...) m(x) ENG_DETAIL_FE_8(m, __VA_ARGS__)
#define ENG_DETAIL_FE_10(m, x, ...) m(x) ENG_DETAIL_FE_9(m, __VA_ARGS__)
#define ENG_DETAIL_FE_11(m, x, ...) m(x) ENG_DETAIL_FE_10(m, __VA_ARGS__)
#define ENG_DETAIL_FE_12(m, x, ...) m(x) ENG_DETAIL_FE_11(m, __VA_ARGS__)
#define ENG_DETAIL_FE_13(m, x, ...) m(x) ENG_DETAIL_FE_12(m, __VA_ARGS__)
#define ENG_DETAIL_FE_14(m, x, ...) m(x) ENG_DETAIL_FE_13(m, __VA_ARGS__)
#define ENG_DETAIL_FE_15(m, x, ...) m(x) ENG_DETAIL_FE_14(m, __VA_ARGS__)
#define ENG_DETAIL_FE_16(m, x, ...) m(x) ENG_DETAIL_FE_15(m, __VA_ARGS__)
#define ENG_DETAIL_FE_17(m, x, ...) m(x) ENG_DETAIL_FE_16(m, __VA_ARGS__)
#define ENG_DETAIL_FE_18(m, x, ...) m(x) ENG_DETAIL_FE_17(m, __VA_ARGS__)
#define ENG_DETAIL_FE_19(m, x, ...) m(x) ENG_DETAIL_FE_18(m, __VA_ARGS__)
#define ENG_DETAIL_FE_20(m, x, ...) m(x) ENG_DETAIL_FE_19(m, __VA_ARGS__)
#define ENG_DETAIL_FE_21(m, x, ...) m(x) ENG_DETAIL_FE_20(m, __VA_ARGS__)
#define ENG_DETAIL_FE_22(m, x, ...) m(x) ENG_DETAIL_FE_21(m, __VA_ARGS__)
#define ENG_DETAIL_FE_23(m, x, ...) m(x) ENG_DETAIL_FE_22(m, __VA_ARGS__)
#define ENG_DETAIL_FE_24(m, x, ...) m(x) ENG_DETAIL_FE_23(m, __VA_ARGS__)
#define ENG_DETAIL_FE_25(m, x, ...) m(x) ENG_DETAIL_FE_24(m, __VA_ARGS__)
#define ENG_DETAIL_FE_26(m, x, ...) m(x) ENG_DETAIL_FE_25(m, __VA_ARGS__)
#define ENG_DETAIL_FE_27(m, x, ...) m(x) ENG_DETAIL_FE_26(m, __VA_ARGS__)
#define ENG_DETAIL_FE_28(m, x, ...) m(x) ENG_DETAIL_FE_27(m, __VA_ARGS__)
#define ENG_DETAIL_FE_29(m, x, ...) m(x) ENG_DETAIL_FE_28(m, __VA_ARGS__)
#define ENG_DETAIL_FE_30(m, x, ...) m(x) ENG_DETAIL_FE_29(m, __VA_ARGS__)
#define ENG_DETAIL_FE_31(m, x, ...) m(x) ENG_DETAIL_FE_30(m, __VA_ARGS__)
#define ENG_DETAIL_FE_32(m, x, ...) m(x) ENG_DETAIL_FE_31(m, __VA_ARGS__)
#define ENG_DETAIL_FE_33(m, x, ...) m(x) ENG_DETAIL_FE_32(m, __VA_ARGS__)
#define ENG_DETAIL_FE_34(m, x, ...) m(x) ENG_DETAIL_FE_33(m, __VA_ARGS__)
#define ENG_DETAIL_FE_35(m, x, ...) m(x) ENG_DETAIL_FE_34(m, __VA_ARGS__)
#define ENG_DETAIL_FE_36(m, x, ...) m(x) ENG_DETAIL_FE_35(m, __VA_ARGS__)
#define ENG_DETAIL_FE_37(m, x, ...) m(x) ENG_DETAIL_FE_36(m, __VA_ARGS__)
#define ENG_DETAIL_FE_38(m, x, ...) m(x) ENG_DETAIL_FE_37(m, __VA_ARGS__)
#define ENG_DETAIL_FE_39(m, x, ...) m(x) ENG_DETAIL_FE_38(m, __VA_ARGS__)
#define ENG_DETAIL_FE_40(m, x, ...) m(x) ENG_DETAIL_FE_39(m, __VA_ARGS__)
#define ENG_DETAIL_FE_41(m, x, ...) m(x) ENG_DETAIL_FE_40(m, __VA_ARGS__)
#define ENG_DETAIL_FE_42(m, x, ...) m(x) ENG_DETAIL_FE_41(m, __VA_ARGS__)
#define ENG_DETAIL_FE_43(m, x, ...) m(x) ENG_DETAIL_FE_42(m, __VA_ARGS__)
#define ENG_DETAIL_FE_44(m, x, ...) m(x) ENG_DETAIL_FE_43(m, __VA_ARGS__)
#define ENG_DETAIL_FE_45(m, x, ...) m(x) ENG_DETAIL_FE_44(m, __VA_ARGS__)
#define ENG_DETAIL_FE_46(m, x, ...) m(x) ENG_DETAIL_FE_45(m, __VA_ARGS__)
#define ENG_DETAIL_FE_47(m, x, ...) m(x) ENG_DETAIL_FE_46(m, __VA_ARGS__)
#define ENG_DETAIL_FE_48(m, x, ...) m(x) ENG_DETAIL_FE_47(m, __VA_ARGS__)
#define ENG_DETAIL_FE_49(m, x, ...) m(x) ENG_DETAIL_FE_48(m, __VA_ARGS__)
#define ENG_DETAIL_FE_50(m, x, ...) m(x) ENG_DETAIL_FE_49(m, __VA_ARGS__)
#define ENG_DETAIL_FE_51(m, x, ...) m(x) ENG_DETAIL_FE_50(m, __VA_ARGS__)
#define ENG_DETAIL_FE_52(m, x, ...) m(x) ENG_DETAIL_FE_51(m, __VA_ARGS__)
#define ENG_DETAIL_FE_53(m, x, ...) m(x) ENG_DETAIL_FE_52(m, __VA_ARGS__)
#define ENG_DETAIL_FE_54(m, x, ...) m(x) ENG_DETAIL_FE_53(m, __VA_ARGS__)
#define ENG_DETAIL_FE_55(m, x, ...) m(x) ENG_DETAIL_FE_54(m, __VA_ARGS__)
#define ENG_DETAIL_FE_56(m, x, ...) m(x) ENG_DETAIL_FE_55(m, __VA_ARGS__)
#define ENG_DETAIL_FE_57(m, x, ...) m(x) ENG_DETAIL_FE_56(m, __VA_ARGS__)
#define ENG_DETAIL_FE_58(m, x, ...) m(x) ENG_DETAIL_FE_57(m, __VA_ARGS__)
#define ENG_DETAIL_FE_59(m, x, ...) m(x) ENG_DETAIL_FE_58(m, __VA_ARGS__)
#define ENG_DETAIL_FE_60(m, x, ...) m(x) ENG_DETAIL_FE_59(m, __VA_ARGS__)
#define ENG_DETAIL_FE_61(m, x, ...) m(x) ENG_DETAIL_FE_60(m, __VA_ARGS__)
#define ENG_DETAIL_FE_62(m, x, ...) m(x) ENG_DETAIL_FE_61(m, __VA_ARGS__)
#define ENG_DETAIL_FE_63(m, x, ...) m(x) ENG_DETAIL_FE_62(m, __VA_ARGS__)
#define ENG_DETAIL_FE_64(m, x, ...) m(x) ENG_DETAIL_FE_63(m, __VA_ARGS__)
#define ENG_DETAIL_FOREACH(m, ...) ENG_DETAIL_CAT(ENG_DETAIL_FE_, ENG_DETAIL_NARGS(__VA_ARGS__))(m, __VA_ARGS__)
