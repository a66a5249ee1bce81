// Layout records: the layout itself (surfaces, components, input beams, ray segments,
// lenses, media, gratings, layout frames, bound variables) and the records of tracing
// state and results (saved segments, split beams, nested cavities, coincident hits,
// pending interferences, cavities).
//
// Conventions of every record:
// - Texts of a fixed length are kept blank-padded to that length (the length is given
//   with each field) and compared with trailing blanks ignored (`blank_equal`); a text
//   of one character is a `char`.
// - Per-plane pairs are indexed by plane - 1: [0] tangential, [1] sagittal.
// - Lengths are in the layout unit, angles in radians, curvatures in 1/layout unit.
// - Each member initialiser is the value the record gets when its store allocates it;
//   fields that a store leaves unset start at 0.
// - Lists (qvutil vectors and matrices) belong to their record: they move with it when
//   the store grows, and go when the store is released.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qvutil/qvutil.hpp"

namespace lucetra {

using complex = std::complex<double>;
using PlanePair = std::array<double, 2>;          // [plane - 1]
using Matrix2 = std::array<std::array<double, 2>, 2>;  // [row - 1][column - 1]
using PlaneMatrices = std::array<Matrix2, 2>;     // [plane - 1][row - 1][column - 1]

// The largest double: marks a value as not given, or a cavity as not closed.
inline constexpr double huge = std::numeric_limits<double>::max();

// Blank-padded texts of the records, by their length.
std::string blanks(std::size_t n);
// `s` cut or blank-padded to `n` characters.
std::string fixed_text(std::string_view s, std::size_t n);
// Texts compared as if the shorter one were continued with blanks.
bool blank_equal(std::string_view a, std::string_view b);

// A text of fixed length n held in the record itself, blank-padded: a record that
// holds only numbers and these texts is one block, with no storage of its own.
// Its interface is the part of std::string that the readers of records use; it
// reads as a std::string_view of all n characters.
template <std::size_t N>
class padded_text {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  constexpr padded_text() { chars_.fill(' '); }
  // `s` cut or blank-padded to n characters.
  constexpr explicit padded_text(std::string_view s) { assign(s); }
  constexpr padded_text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  constexpr void assign(std::string_view s) {
    const std::size_t k = s.size() < N ? s.size() : N;
    for (std::size_t i = 0; i < k; ++i) chars_[i] = s[i];
    for (std::size_t i = k; i < N; ++i) chars_[i] = ' ';
  }
  // The first `count` characters `c` (at most n), the rest blanks.
  constexpr void assign(std::size_t count, char c) {
    for (std::size_t i = 0; i < N; ++i) chars_[i] = i < count ? c : ' ';
  }

  static constexpr std::size_t size() { return N; }
  static constexpr bool empty() { return N == 0; }
  constexpr char& operator[](std::size_t i) { return chars_[i]; }
  constexpr const char& operator[](std::size_t i) const { return chars_[i]; }
  constexpr char* data() { return chars_.data(); }
  constexpr const char* data() const { return chars_.data(); }
  constexpr auto begin() { return chars_.begin(); }
  constexpr auto end() { return chars_.end(); }
  constexpr auto begin() const { return chars_.begin(); }
  constexpr auto end() const { return chars_.end(); }

  constexpr std::string_view view() const { return std::string_view(chars_.data(), N); }
  constexpr operator std::string_view() const { return view(); }
  std::string substr(std::size_t pos, std::size_t count = npos) const { return std::string(view().substr(pos, count)); }
  constexpr std::size_t find(char c, std::size_t pos = 0) const { return view().find(c, pos); }
  constexpr std::size_t rfind(char c, std::size_t pos = npos) const { return view().rfind(c, pos); }

  friend constexpr bool operator==(const padded_text&, const padded_text&) = default;
  friend constexpr bool operator==(const padded_text& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, N> chars_;
};

// The action that produced a segment, or that a waiting branch or interference resumes with.
struct action_code {
  char al = ' ';                       // action letter; blank: none
  int ord = 0;                         // signed order after "r" or "t"; repetition count after "}"
  int ix = 0;                          // incidence-angle index of a grating
};

// ---------------------------------------------------------------- the layout

// The numbers of a surface record: one block, so that a reader resets a reused
// record with one copy and leaves its texts alone.
struct surface_numbers {
  double x = 0, y = 0;                 // centre (vertex)
  std::array<double, 3> xo{}, yo{};    // outline: [0] middle of the rim chord, [1] end at minus, [2] end at plus the half aperture
  double ag = 0;                       // angle of the surface normal
  double rd = 0;                       // half aperture
  PlanePair c{};                       // curvature per plane
  double sinag = 0, cosag = 0;         // sine and cosine of ag
  double vp = 0;                       // propagation distance of the "v" action
  int igr = 0;                         // grating: number of its first grating record (from 1); 0: plain surface
  int k = 1;                           // current position in the action string
  int cp = 0;                          // component number
  int kbeg = 1;                        // position of the "{" that starts the current repetition range
  int nrep = 0;                        // repetitions done of that range
  int lc = -99;                        // line colour index; -99: chosen by the action letters
  int prot = 0;                        // 1 inside a protected range
  int dout = 0;                        // 1: data-output surface
  complex ra{};                        // amplitude reflection coefficient
  complex ta{};                        // amplitude transmission coefficient; grating: real part = first grating record + 1
};

// One optical surface (store sf): its numbers, then its texts.
struct surface : surface_numbers {
  static constexpr std::size_t ac_len = 66, nm_len = 32, lp_len = 16, fl_len = 8;
  padded_text<ac_len> ac{"n"};         // action string
  padded_text<nm_len> nm;              // name; characters 3 on hold the label, a label ending in ">" marks data output
  padded_text<lp_len> lp;              // label-position text (the part after "@")
  padded_text<fl_len> fl;              // frame letters: drawn in frame k when the letter with code 64 + k is present
};
static_assert(std::is_trivially_copyable_v<surface>);

// One optical component (store cp); its geometry lies in its surfaces.
struct component {
  int med = 0;                         // medium of the body; -1 for a component of one surface
  qvutil::IntMatrix tls;               // ray segments registered for the thermal lens (groups by places)
  qvutil::RealMatrix tlp;              // absorbed power per registered group (rows) and plane (2 columns)
};

// The numbers of an input beam record: one block, as for surfaces.
struct input_beam_numbers {
  complex a{};                         // amplitude (square root of the power)
  int med = 0;                         // medium the beam starts in
  std::array<int, 2> seg{-1, -1};      // first and last ray segment once traced
  double x = 0, y = 0;                 // start point
  double ag = 0;                       // direction angle
  PlanePair c{};                       // wavefront curvature per plane
  PlanePair w{};                       // beam radius per plane
  PlanePair z{};                       // distance from the waist per plane
};

// One input beam (store bm): its numbers, then its name.
struct input_beam : input_beam_numbers {
  static constexpr std::size_t nm_len = 80;
  padded_text<nm_len> nm;              // name: the label part of the b line
};
static_assert(std::is_trivially_copyable_v<input_beam>);

// One traced segment (store rs); C = -z / (z*z + z0*z0).
struct ray_segment {
  complex a{};                         // amplitude
  int cp = 0;                          // component it runs in: -1 the input medium, 0 free space
  int ip = 0;                          // parent segment
  int s2 = 0;                          // surface at the end; 0: no component surface
  double x2 = 0, y2 = 0;               // end point
  double ag = 0;                       // direction angle
  double rd = 0;                       // signed hit position along the end surface, from its vertex
  double dn = 0;                       // hit depth along the end surface's normal
  PlanePair w0{};                      // waist radius
  PlanePair w1{}, w2{};                // beam radius at the start and at the end
  PlanePair z0{};                      // Rayleigh range
  PlanePair z1{}, z2{};                // distance from the waist at the start and at the end
  PlanePair c1{}, c2{};                // wavefront curvature at the start and at the end
  action_code act{};                   // the action that produced the segment
};

// Lens data computed from focal lengths (store ls).
struct lens {
  static constexpr std::size_t nm_len = 29;
  std::string nm = blanks(nm_len);     // characters 3 to 31 of the first surface's name
  PlanePair f{};                       // focal length per plane
  PlanePair d{};                       // [0] centre thickness, [1] edge thickness
  Matrix2 c{};                         // curvature [plane - 1][surface - 1]
  Matrix2 dp{};                        // principal-plane distance [plane - 1][principal plane - 1]
};

// An optical medium by number (store om).
struct medium {
  double n = 0;                        // refractive index
  double abs = 0;                      // absorption coefficient: amplitude falls by exp(-abs d / 2)
  double tlc = 0;                      // thermal-lens coefficient
};

// Coefficients per diffraction order of one incidence-angle index of a grating surface (store gd).
struct grating {
  qvutil::ComplexVector r;             // amplitude reflection coefficient per order
  qvutil::ComplexVector t;             // amplitude transmission coefficient per order
  double gf = 0;                       // grating frequency
};

// One drawing frame of the layout (store fr); layout frame k is plot frame k.
struct layout_frame {
  int bg = 0;                          // background colour index
  int clip = 1;                        // clip mode handed to the plot package
  double xmn = 0, ymn = 0, xmx = 0, ymx = 0;  // window in layout units
  double upx = 0, upy = 0;             // layout units per paper millimetre, signed
  double mpu = 0;                      // paper millimetres per layout unit
};

// The caller's lines that a bound character array refers to: a view, not a copy.
// Either a vector of texts or rows of 128 characters that the caller keeps alive.
class bound_lines {
 public:
  bound_lines() = default;
  explicit bound_lines(const std::vector<std::string>* lines) : vec_(lines) {}
  bound_lines(const char* first, int n, std::ptrdiff_t stride) : rows_(first), n_(n), stride_(stride) {}
  bool empty() const { return vec_ == nullptr && rows_ == nullptr; }
  int size() const { return vec_ ? static_cast<int>(vec_->size()) : n_; }
  // Line i, 1 .. size(), as it stands now.
  std::string_view line(int i) const {
    if (vec_) return (*vec_)[static_cast<std::size_t>(i - 1)];
    return std::string_view(rows_ + (i - 1) * stride_, line_length);
  }
  static constexpr std::size_t line_length = 128;

 private:
  const std::vector<std::string>* vec_ = nullptr;
  const char* rows_ = nullptr;
  int n_ = 0;
  std::ptrdiff_t stride_ = 0;
};

// One entry of a binding table; each table uses the value field of its kind.
struct bound_variable {
  static constexpr std::size_t key_len = 32, action_len = 64;
  std::string key = blanks(key_len);   // name under which the value is bound
  std::string action;                  // bound_a: action string of 64 characters
  bound_lines lines;                   // bound_c: the caller's lines
  double real = 0;                     // bound_r
  int integer = 0;                     // bound_i
};

// ---------------------------------------------------------------- tracing state and results

// A request to keep the segment of the n-th hit on a named surface (store sr).
struct saved_segment {
  static constexpr std::size_t nm_len = 32;
  std::string nm = blanks(nm_len);     // request as passed, "@" part included
  int nw = std::numeric_limits<int>::max();  // hit to keep; the largest int: the last hit
  int nf = 0;                          // hits found so far
  int irs = 0;                         // kept segment; 0: none yet
  int k = 1;                           // action position at the kept hit
};

// A branch waiting to be traced (store sb); sb(0) is the live branch.
struct split_beam {
  int irs = 0;                         // segment at whose end the branch splits off
  int irn = 0;                         // newest segment when stored; 0 once written by the Vorquel exporter
  int ire = 0;                         // last segment of the branch; 0 until traced
  qvutil::IntVector vol;               // from index 0: count, then the components the ray is inside
  int cavo = 0;                        // 1: split inside a traced cavity (see the tracer)
  int prot = 0;                        // protected flag of the surface at the split
  double op = 0;                       // optical path at the split
  PlaneMatrices m3{};                  // round-trip matrices of the cavity level at the split
  Matrix2 m2{};                        // eigenray test data of that level
  std::array<double, 4> gp{};          // Gouy-phase sums
  action_code act{};                   // the action the branch resumes with
  int kgr = 0;                         // column after that action in the split surface's string (its group for c, i, s)
};

// One level of cavity tracing (store nc); nc(0) stands for not being inside a cavity.
struct nested_cavity {
  int icav = 0;                        // cavity number (index into ca)
  int irs = 0;                         // start segment of this level
  int st = 0;                          // 0 none, 1 to 3 test cycles, 4 final cycle
  int nrep = 0;                        // repetitions of the test cycles done
  int lev = 0;                         // nesting level
  int nsb = 0;                         // split beams when the level started
  int isb = 0;                         // split beam being traced when the level started
  qvutil::IntVector lkp;               // [0] pending interferences at the start; then action positions passed
  qvutil::IntVector lsf;               // [0] surfaces passed; then the surfaces, [1] the start surface
  double ph = 0;                       // optical path when the level started
  PlaneMatrices m3{};                  // round-trip ray-transfer matrices: A, B, C, D = (1,1), (2,1), (1,2), (2,2)
  Matrix2 m2{};                        // eigenray test data
};

// A candidate hit of the surface search (store is).
struct coincident_hit {
  int isf = 0;                         // surface hit; negative once taken
  double cs = 0;                       // cosine of incidence
  double d = 0;                        // distance from the segment's start
  double dn = 0;                       // the distance along the surface normal, signed
  double xh = 0, yh = 0;               // hit point along the normal and along the surface
  bool frame = false;                  // a frame surface, whose own number is negative
};

// A segment waiting at a surface for its interfering partner (store in).
struct pending_interference {
  std::array<int, 2> irs{};            // first and second segment; the second is 0 until the partner arrives
  int isf = 0;                         // surface where it waits; 0: done
  double op = 0;                       // optical path of the first segment at the surface
  PlaneMatrices m3{};                  // copy of the cavity level's round-trip matrices
  Matrix2 m2{};                        // copy of the cavity level's eigenray test data
  std::array<double, 4> gp{};          // Gouy-phase sums of the first segment
  action_code act{};                   // the action that follows the interference
};

// One cavity's definition and results (store ca); all fields 0 on allocation.
struct cavity_data {
  int isf = 0;                         // start surface
  int ib = 0;                          // input beam whose trace reached the cavity
  int irs = 0;                         // start segment
  double dtu = 0;                      // tuning in cycles
  double rtp = 0;                      // round-trip phase
  double fsr = 0;                      // free spectral range, Hz
  double bw = 0;                       // bandwidth, Hz
  double fin = 0;                      // finesse
  PlanePair gph{};                     // round-trip Gouy phase per plane
  PlanePair ew0{};                     // eigenmode waist radius
  PlanePair ew{};                      // eigenmode beam radius at the start
  PlanePair ez0{};                     // eigenmode Rayleigh range
  PlanePair ez{};                      // eigenmode distance from the waist at the start
  PlanePair ek{};                      // eigenmode wavefront curvature at the start
  PlanePair mm{};                      // mode matching per plane
  PlanePair msp{};                     // mode spacing per plane
  std::array<double, 3> er{};          // reference ray, later the misalignment
  PlanePair mis{};                     // closing mismatch in position and angle; huge: not closed
  complex enh{};                       // resonance enhancement
  int mct = 0;                         // treatment level 0 to 3
  int inc = 0;                         // nesting slot; 0: none
  int nic = 0;                         // repetition limit of the test cycles
};

}  // namespace lucetra
