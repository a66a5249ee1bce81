// Layout state part of the component-data reader: the state of each running
// reading (one per nesting depth, the innermost one active) and the hand-over
// state that an include line leaves for the reading it starts. The shared state
// holds a pointer to it only; the reader makes it on first use.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/line.hpp"
#include "lucetra/reader/detail/location.hpp"
#include "lucetra/reader/detail/opening.hpp"
#include "lucetra/reader/detail/values.hpp"
#include "lucetra/store/records.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

// Highest incidence-angle index of a grating key suffix.
inline constexpr int max_incidence_index = 9;

// One grating key of a surface line: its letter ('r' or 't') and order.
struct GratingKey {
  char letter = 'r';
  int order = 0;
};

// The grating keys of the surface line being read.
struct LineGratings {
  // keys[i]: the keys given for incidence index i (1 .. 9), in the order read.
  std::array<std::vector<GratingKey>, max_incidence_index + 1> keys{};
  int highest_index = 0;               // 0: no grating key on the line
  int current_record = 0;              // record 0 is the line's scratch record
  std::optional<double> last_phase_r{}, last_phase_t{};  // phase given last with "<" per letter
  void clear() {
    for (auto& k : keys) k.clear();
    highest_index = 0;
    current_record = 0;
    last_phase_r.reset();
    last_phase_t.reset();
  }
};

// The open component of a reading.
struct OpenComponent {
  char type = ' ';                     // c, d or h of its component line; blank: none yet
  int n = 0;                           // surfaces read for it
  int primary = 0;                     // index of its primary surface in the surface store
  int number = 0;                      // its index in the component store
  long long line_number = 0;           // the line of the reading that opened it
  bool data_output_all = false;        // ">>": its further surfaces without label output data
  std::array<int, 2> curvature_given{3, 3};  // per plane: 1 primary + 2 second surface given
  int icc = 0;                         // interior colour index
  // Kept from the primary's line for its further surfaces (in the reading's axes).
  double px = 0, py = 0, pag = 0, pcos = 1, psin = 0;
  double s1 = 0;                       // sag of the primary
  bool ended_by_line = false;          // completed by a b, o, x or include line: a + line extends it
  // Completed before a b, o, x or include line: a + line after it extends the component,
  // and a lone surface that it starts leaves the component's body medium as it was closed
  // (no one-surface mark), so the media of its earlier surfaces stay.
  bool closed_by_line = false;
};

// One reading of component data: one call of the line reader.
struct Reading {
  SourceKind kind = SourceKind::array;
  std::string description;             // names the source in messages
  long long line_number = 0;           // records begun, or index of the element read
  // The location text of the current line (80 characters); made when a message
  // needs it, as most lines send none.
  const std::string& location() const {
    if (location_line_ != line_number) {
      location_text(kind, line_number, description, location_);
      location_line_ = line_number;
    }
    return location_;
  }
  // The location text of the open component's line.
  std::string component_location() const { return location_text(kind, open.line_number, description); }
  mutable std::string location_;       // the text of line location_line_
  mutable long long location_line_ = -1;
  int depth = 0;                       // loir while this reading runs
  std::optional<int> frame{};          // fill interiors in this layout frame only (when not 0)
  int first_surface = 1;               // surfaces before the reading + 1

  // Origin (parent origin, kept offsets, the absolute origin with its cosine and sine).
  double parent_x = 0, parent_y = 0, parent_ag = 0;
  double kept_xo = 0, kept_yo = 0, kept_ag = 0, kept_xr = 0, kept_yr = 0;
  double ox = 0, oy = 0, oag = 0, ocos = 1, osin = 0;
  double mag = 1;                      // magnification of all lengths
  double length_factor = 1;            // line numbers to layout lengths
  double angle_factor = 1;             // line numbers to radians
  std::string prefix = blanks(32);     // prefix of the names the reading binds
  std::size_t prefix_length = 0;       // the prefix without trailing blanks
  int medium_offset = 0;               // added to explicit medium numbers

  // Colours and closing surfaces.
  int icc = 0;                         // current interior colour index
  std::array<double, 3> rgb{};         // current interior colour
  std::array<double, 3> previous_rgb{};  // x line: the colour before the line
  int line_colour = colour_by_action;  // default surface line colour
  char closing_action = 'd';           // action of the closing surfaces
  double grating_frequency = 0;        // gf of the last surface line that gave one (0 before)

  OpenComponent open;
  // The link table of the open component's surfaces, by entry (surface - primary):
  // the surfaces joined to the first and to the second end (0: free).
  struct SurfaceLinks {
    int first = 0, second = 0;
  };
  std::vector<SurfaceLinks> links;
  bool opened_user_object = false;     // wrote "XO {GS": ends with "GR"
  bool include_label_taken = false;    // the include label named a primary surface

  // The line being read.
  ParsedLine line;                     // the parsed line
  ParamValue value;                    // the value of its parameter being read (storage kept)
  LineType type = LineType::end;       // its type
  BeamLine beam;                       // b line values
  OriginLine origin;                   // o line values
  IncludeLine include;                 // i and I line values
  SurfaceLine surface;                 // c, d, h and + line values
  LineGratings gratings;               // grating keys of a surface line
  int settings_n = 1;                  // x line: first medium number of the media arrays

  // Layout point and angle of a point and angle given in a line of this reading.
  double layout_x(double x, double y) const { return ox + ocos * x - osin * y; }
  double layout_y(double x, double y) const { return oy + osin * x + ocos * y; }
  double layout_angle(double a) const { return oag + a; }
};

struct ReaderState {
  int loir = -1;                       // depth of the running readings; -1: none
  Reading* reading = nullptr;          // the innermost running reading
  // Hand-over state of an include line (and oris for restarts).
  std::array<double, 3> oris{0, 0, 0};  // origin x, y, angle of the reading that ended last / includes
  std::array<double, 4> orin{huge, huge, huge, 1.0};  // xo, yo, ag (not given: huge), mag
  std::string pecs = blanks(32);       // prefix for the included reading
  std::string pinco = blanks(160);     // option part of the include line
  std::string label = blanks(80);      // label part of the include line
  int rpic = 1;                        // include mode: 1 after I (and at the start), 0 after i
  std::string text = blanks(160);      // shared text: the file name in input_f, the include name
};

// Made on first use and never destroyed, as the state that points to it.
inline ReaderState& reader_state() {
  ReaderState*& r = state().reader;
  if (r == nullptr) r = new ReaderState();
  return *r;
}

}  // namespace lucetra::detail
