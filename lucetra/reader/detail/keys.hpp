// Line types of the component-data language and the key table of each type.
// Pure data: the line parser looks keys up here, the line completion reads the
// value kind, the factor and the check of the key it was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lucetra::detail {

// The type character of a data line (case-sensitive).
enum class LineType : char {
  beam = 'b',           // input beam
  include = 'i',        // include a bound array or a file
  include_p = 'I',      // include, re-applying the p values of the included data
  origin = 'o',         // origin for the following lines
  parameters = 'p',     // bound names (keyword parameters only, no table)
  settings = 'x',       // settings
  component = 'c',      // component of any number of surfaces
  pair = 'd',           // component of at most two surfaces
  pair_h = 'h',         // as d, medium 0, transmitting by default
  further = '+',        // further surface of the open component
  end = 'e',            // end of the data
};

// The line type of a type character; none for a character that is no line type.
constexpr std::optional<LineType> line_type(char t) {
  switch (t) {
    case 'b': case 'i': case 'I': case 'o': case 'p': case 'x':
    case 'c': case 'd': case 'h': case '+': case 'e':
      return static_cast<LineType>(t);
    default:
      return std::nullopt;
  }
}

// Types whose line is "Incomplete" without a parameter.
constexpr bool needs_parameter(LineType t) {
  switch (t) {
    case LineType::beam: case LineType::include: case LineType::include_p:
    case LineType::component: case LineType::pair: case LineType::pair_h:
    case LineType::further:
      return true;
    default:
      return false;
  }
}

// Types that complete the open component before anything else (c, d and h
// complete it by opening a new one, later in the line opener).
constexpr bool completes_component(LineType t) {
  switch (t) {
    case LineType::beam: case LineType::include: case LineType::include_p:
    case LineType::origin: case LineType::settings:
      return true;
    default:
      return false;
  }
}

constexpr bool is_surface_line(LineType t) {
  return t == LineType::component || t == LineType::pair || t == LineType::pair_h ||
         t == LineType::further;
}

// Lines that open a component (its primary surface).
constexpr bool is_component_line(LineType t) {
  return t == LineType::component || t == LineType::pair || t == LineType::pair_h;
}

constexpr bool is_include_line(LineType t) {
  return t == LineType::include || t == LineType::include_p;
}

// How the value text of a key is read.
enum class ValueKind : std::uint8_t {
  real,          // real expression
  integer,       // integer expression
  text,          // text as written (at most 160 characters)
  free_item,     // one item of the standard free format
  action,        // free-format item, or "@" and a bound action name
  reflectance,   // real expression, optionally "<" and a real phase
  array,         // plain numbers in "[" "]" or "(/" "/)", may span commas
  rgb,           // three numbers, may span commas
  none,          // value not evaluated
};

// The factor of the reading applied to the value.
enum class Factor : std::uint8_t {
  none,
  length,             // times the length factor
  angle,              // times the angle factor
  inverse_length,     // divided by the length factor (curvatures)
  radius,             // curvature = 1 / (value * length factor)
  medium_offset,      // plus the reading's medium offset
  magnification,      // times the reading's magnification
  phase_angle,        // phase after "<" times the angle factor
};

// The check made while the parameter is read.
enum class KeyCheck : std::uint8_t {
  none,
  wavefront_radius_nonzero,   // rc, rct, rcs of a b line
  aperture_positive,          // rd of a component line (its first surface)
  reflectance_nonnegative,    // r
  transmittance_nonnegative,  // t
  surface_radius_nonzero,     // rc, rct, rcs of a surface line
  must_be_array,              // rix, abs, tlc
  unit_words,                 // uni
  action_string,              // ac
};

struct KeyEntry {
  std::string_view name;   // the key as the tables write it (1 to 3 characters)
  ValueKind kind;
  Factor factor;
  KeyCheck check;
};

// Keys of each table in positional order; the enum value is the index.
enum class BeamKey : std::uint8_t { x, y, w, ag, c, m, p, z, rc, wt, ws, ct, cs, zt, zs, rct, rcs };
enum class OriginKey : std::uint8_t { xo, yo, ag, xr, yr };
enum class IncludeKey : std::uint8_t { nam, xo, yo, ag, mag };
enum class SettingsKey : std::uint8_t { n, lam, pri, wri, rix, abs, tlc, nop, rgb, icc, uni, acs, dsc };
enum class SurfaceKey : std::uint8_t {
  ac, x, y, rd, ag, c, m, r, t, rc, ct, cs, rct, rcs, gf, icc, sc,
  f, ft, fs, vp, dx, dy, dm, da, pp, dtu, mct, nic
};

inline constexpr KeyEntry beam_keys[] = {
    {"x", ValueKind::real, Factor::length, KeyCheck::none},
    {"y", ValueKind::real, Factor::length, KeyCheck::none},
    {"w", ValueKind::real, Factor::length, KeyCheck::none},
    {"ag", ValueKind::real, Factor::angle, KeyCheck::none},
    {"c", ValueKind::real, Factor::inverse_length, KeyCheck::none},
    {"m", ValueKind::integer, Factor::medium_offset, KeyCheck::none},
    {"p", ValueKind::real, Factor::none, KeyCheck::none},
    {"z", ValueKind::real, Factor::length, KeyCheck::none},
    {"rc", ValueKind::real, Factor::radius, KeyCheck::wavefront_radius_nonzero},
    {"wt", ValueKind::real, Factor::length, KeyCheck::none},
    {"ws", ValueKind::real, Factor::length, KeyCheck::none},
    {"ct", ValueKind::real, Factor::inverse_length, KeyCheck::none},
    {"cs", ValueKind::real, Factor::inverse_length, KeyCheck::none},
    {"zt", ValueKind::real, Factor::length, KeyCheck::none},
    {"zs", ValueKind::real, Factor::length, KeyCheck::none},
    {"rct", ValueKind::real, Factor::radius, KeyCheck::wavefront_radius_nonzero},
    {"rcs", ValueKind::real, Factor::radius, KeyCheck::wavefront_radius_nonzero},
};

inline constexpr KeyEntry origin_keys[] = {
    {"xo", ValueKind::real, Factor::length, KeyCheck::none},
    {"yo", ValueKind::real, Factor::length, KeyCheck::none},
    {"ag", ValueKind::real, Factor::angle, KeyCheck::none},
    {"xr", ValueKind::real, Factor::length, KeyCheck::none},
    {"yr", ValueKind::real, Factor::length, KeyCheck::none},
};

inline constexpr KeyEntry include_keys[] = {
    {"nam", ValueKind::text, Factor::none, KeyCheck::none},
    {"xo", ValueKind::real, Factor::length, KeyCheck::none},
    {"yo", ValueKind::real, Factor::length, KeyCheck::none},
    {"ag", ValueKind::real, Factor::angle, KeyCheck::none},
    {"mag", ValueKind::real, Factor::magnification, KeyCheck::none},
};

inline constexpr KeyEntry settings_keys[] = {
    {"n", ValueKind::integer, Factor::none, KeyCheck::none},
    {"lam", ValueKind::real, Factor::none, KeyCheck::none},
    {"pri", ValueKind::free_item, Factor::none, KeyCheck::none},
    {"wri", ValueKind::free_item, Factor::none, KeyCheck::none},
    {"rix", ValueKind::array, Factor::none, KeyCheck::must_be_array},
    {"abs", ValueKind::array, Factor::none, KeyCheck::must_be_array},
    {"tlc", ValueKind::array, Factor::none, KeyCheck::must_be_array},
    {"nop", ValueKind::none, Factor::none, KeyCheck::none},
    {"rgb", ValueKind::rgb, Factor::none, KeyCheck::none},
    {"icc", ValueKind::integer, Factor::none, KeyCheck::none},
    {"uni", ValueKind::free_item, Factor::none, KeyCheck::unit_words},
    {"acs", ValueKind::free_item, Factor::none, KeyCheck::none},
    {"dsc", ValueKind::integer, Factor::none, KeyCheck::none},  // by keyword only
};

inline constexpr KeyEntry surface_keys[] = {
    {"ac", ValueKind::action, Factor::none, KeyCheck::action_string},
    {"x", ValueKind::real, Factor::length, KeyCheck::none},
    {"y", ValueKind::real, Factor::length, KeyCheck::none},
    {"rd", ValueKind::real, Factor::length, KeyCheck::aperture_positive},
    {"ag", ValueKind::real, Factor::angle, KeyCheck::none},
    {"c", ValueKind::real, Factor::inverse_length, KeyCheck::none},
    {"m", ValueKind::integer, Factor::medium_offset, KeyCheck::none},
    {"r", ValueKind::reflectance, Factor::phase_angle, KeyCheck::reflectance_nonnegative},
    {"t", ValueKind::reflectance, Factor::phase_angle, KeyCheck::transmittance_nonnegative},
    {"rc", ValueKind::real, Factor::radius, KeyCheck::surface_radius_nonzero},
    {"ct", ValueKind::real, Factor::inverse_length, KeyCheck::none},
    {"cs", ValueKind::real, Factor::inverse_length, KeyCheck::none},
    {"rct", ValueKind::real, Factor::radius, KeyCheck::surface_radius_nonzero},
    {"rcs", ValueKind::real, Factor::radius, KeyCheck::surface_radius_nonzero},
    {"gf", ValueKind::real, Factor::none, KeyCheck::none},
    {"icc", ValueKind::integer, Factor::none, KeyCheck::none},
    {"sc", ValueKind::integer, Factor::none, KeyCheck::none},
    {"f", ValueKind::real, Factor::length, KeyCheck::none},
    {"ft", ValueKind::real, Factor::length, KeyCheck::none},
    {"fs", ValueKind::real, Factor::length, KeyCheck::none},
    {"vp", ValueKind::real, Factor::length, KeyCheck::none},
    {"dx", ValueKind::real, Factor::length, KeyCheck::none},
    {"dy", ValueKind::real, Factor::length, KeyCheck::none},
    {"dm", ValueKind::real, Factor::length, KeyCheck::none},
    {"da", ValueKind::real, Factor::angle, KeyCheck::none},
    {"pp", ValueKind::integer, Factor::none, KeyCheck::none},
    {"dtu", ValueKind::real, Factor::none, KeyCheck::none},
    {"mct", ValueKind::integer, Factor::none, KeyCheck::none},
    {"nic", ValueKind::integer, Factor::none, KeyCheck::none},
};

// The key table of a line type: its entries and how many of them may be given
// by position (the rest by keyword only).
struct KeyTable {
  std::span<const KeyEntry> keys;
  std::size_t positional = 0;
};

// The key tables by number: 0 none, then beam, origin, include, settings, surface.
inline constexpr KeyTable key_tables[] = {
    {},
    {beam_keys, std::size(beam_keys)},
    {origin_keys, std::size(origin_keys)},
    {include_keys, std::size(include_keys)},
    {settings_keys, std::size(settings_keys) - 1},
    {surface_keys, std::size(surface_keys)},
};

// The table number of each type character: looked up for every parameter, so
// an index rather than a branch.
inline constexpr std::array<std::uint8_t, 128> table_of_type = [] {
  std::array<std::uint8_t, 128> a{};
  a['b'] = 1;
  a['o'] = 2;
  a['i'] = a['I'] = 3;
  a['x'] = 4;
  a['c'] = a['d'] = a['h'] = a['+'] = 5;
  return a;
}();

constexpr std::size_t table_number(LineType t) {
  const auto c = static_cast<unsigned char>(t);
  return c < table_of_type.size() ? table_of_type[c] : 0;
}

constexpr KeyTable key_table(LineType t) { return key_tables[table_number(t)]; }

// The first three characters of a key, blank-padded: keys are matched on these.
constexpr bool same_key3(std::string_view key, std::string_view name) {
  for (std::size_t i = 0; i < 3; ++i) {
    const char a = i < key.size() ? key[i] : ' ';
    const char b = i < name.size() ? name[i] : ' ';
    if (a != b) return false;
  }
  return true;
}

// The first three characters of a key, blank-padded, as one number: keys
// are matched on these.
constexpr std::uint32_t pack_key3(std::string_view key) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 3; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(i < key.size() ? key[i] : ' ')) << (8 * i);
  return v;
}

// A key table as an open-addressing hash of the packed keys: a lookup takes
// one or two probes. A key of the table holds no zero byte, so 0 marks a free slot.
struct KeySlot {
  std::uint32_t key = 0;
  std::uint8_t index = 0;
};
inline constexpr std::size_t key_slots = 128;

constexpr std::size_t key_slot(std::uint32_t k) { return (k * 2654435761u) >> 25; }

template <std::size_t N>
constexpr std::array<KeySlot, key_slots> hashed_keys(const KeyEntry (&table)[N]) {
  std::array<KeySlot, key_slots> slots{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint32_t k = pack_key3(table[i].name);
    std::size_t h = key_slot(k);
    while (slots[h].key != 0 && slots[h].key != k) h = (h + 1) % key_slots;
    if (slots[h].key == 0) slots[h] = {k, static_cast<std::uint8_t>(i)};  // the first entry of a key counts
  }
  return slots;
}

inline constexpr std::array<KeySlot, key_slots> hashed_key_tables[] = {
    {},
    hashed_keys(beam_keys),
    hashed_keys(origin_keys),
    hashed_keys(include_keys),
    hashed_keys(settings_keys),
    hashed_keys(surface_keys),
};

// The index of a key in key table number `table`, matched on its first three
// characters; none when the table has no such key.
constexpr std::optional<std::uint8_t> find_key_in(std::size_t table, std::string_view key) {
  if (key.empty()) return std::nullopt;
  const std::uint32_t k = pack_key3(key);
  const std::array<KeySlot, key_slots>& slots = hashed_key_tables[table];
  // Fewer keys than slots: a free slot ends every search.
  for (std::size_t h = key_slot(k); slots[h].key != 0; h = (h + 1) % key_slots)
    if (slots[h].key == k) return slots[h].index;
  return std::nullopt;
}

// The same in the table of a line type.
constexpr std::optional<std::uint8_t> find_key(LineType t, std::string_view key) {
  return find_key_in(table_number(t), key);
}

// Keys of arrays and of three numbers belong to settings lines only: the
// parser looks at the kind of a key on those lines alone.
constexpr bool spans_only_in_settings() {
  for (std::size_t t = 0; t < std::size(key_tables); ++t)
    for (const KeyEntry& e : key_tables[t].keys)
      if ((e.kind == ValueKind::array || e.kind == ValueKind::rgb) && t != table_of_type['x']) return false;
  return true;
}
static_assert(spans_only_in_settings());

// The key of the parameter at a position (1 for the first); none beyond the
// positional part of the table, so a surplus parameter is an illegal key.
constexpr std::optional<std::uint8_t> positional_key(LineType t, int position) {
  const KeyTable table = key_table(t);
  if (position < 1 || static_cast<std::size_t>(position) > table.positional) return std::nullopt;
  return static_cast<std::uint8_t>(position - 1);
}

constexpr const KeyEntry& key_entry(LineType t, std::uint8_t key) { return key_table(t).keys[key]; }

}  // namespace lucetra::detail
