// Printed data lines of ray segments: number and orsd.
#include <algorithm>
#include <cmath>
#include <complex>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/gaussian.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// Fixed values of number by printing mode: [0] terminal, [1] file and array.
struct NumberMode {
  double lolim;                        // smaller magnitudes print as zero
  const char* positive_reciprocal;     // reciprocal of a value below the limit, not negative
  const char* negative_reciprocal;
  int shift;                           // those two texts start this much left of the zero text
  const char* exponent;                // exponent part of the normal format
};
constexpr NumberMode number_modes[2] = {{1e-9, ">+1.E+9", "<-1.E+9", 1, "E+1"},
                                        {1e-30, " 1.E+30", "-1.E+30", 3, "E+"}};
// Values of this magnitude or more take a two-digit exponent on the terminal.
constexpr double terminal_large = 1e12;
// Values below this magnitude take a two-digit exponent.
constexpr double small_value = 1e-9;

// Sends one piece of a data line; `end` ends the output line.
// Position 1 is a gutter that is not shown, unless a first column that fills its whole
// field (a four-digit segment number in the rs column) has put a character there.
void send_piece(trace_state& t, int k, const std::string& line, bool end) {
  const std::size_t from = !line.empty() && line[0] != ' ' ? 0 : 1;
  const std::string_view shown = qvutil::trim_right(std::string_view(line).substr(from));
  // For k = 1 the pieces go out as messages. A piece that isn't the last passes "no", so the next
  // one carries on in the same output line.
  if (k == 1) {
    if (end)
      lq_msg(0, shown);
    else
      lq_msg(0, shown, std::nullopt, "no");
    return;
  }
  // Mode 2 writes to the file, mode 1 to the array and mode 3 to both. A negative unit or a null
  // array drops that half without a message.
  if ((t.mode == 2 || t.mode == 3) && t.unit >= 0) qvutil::write_record(t.unit, shown, end);
  if ((t.mode == 1 || t.mode == 3) && t.array != nullptr) {
    t.nal += 1;
    if (t.nal > static_cast<int>(t.array->size())) {
      lq_msg(1, "Number of data lines exceeds size of output-data array!");
      // Taking 1 off switches off just the array half for later calls: mode 3 becomes 2 and the
      // file goes on, mode 1 becomes 0 and nothing more is written. In mode 3 this piece has
      // already reached the file.
      t.mode -= 1;
      return;
    }
    std::string& element = (*t.array)[static_cast<std::size_t>(t.nal - 1)];
    // The length is taken before the element is rebuilt, since the new text goes behind what the
    // element already holds and has to fit the same size. Text that is too long brings a warning,
    // not a larger element.
    const std::size_t length = element.size();
    const std::string kept(qvutil::trim_right(element));
    const std::size_t l = kept.size() + qvutil::trim_right(line).size();
    if (l > length)
      lq_msg(1, "Length of data string (" + num(static_cast<int>(l)) + ") exceeds length of output-data array!");
    element = fixed_text(kept + line, length);
  }
}

// The values of the number columns of the current segment, by column code.
struct SegmentView {
  // The view borrows the records by reference, so it is built anew for each data line. Its braced
  // initialiser in orsd depends on this order of fields.
  const ray_segment& seg;
  const ray_segment& parent;
  const surface& end_surface;
  const surface& start_surface;
  const trace_state& t;
  const TraceStores& ts;
  double c2r;

  // Angles are held in radians and divided by c2r for printing. Codes 19 to 22 and 32 to 35 return
  // the same curvatures in pairs; the caller decides which of a pair is printed as its reciprocal.
  double value(int code) const {
    const double power = std::norm(seg.a);
    switch (code) {
      case 10: return seg.rd;
      case 11: return seg.w0[0];
      case 12: return seg.w1[0];
      case 13: return seg.w2[0];
      case 14: return seg.z0[0];
      case 15: return seg.z1[0];
      case 16: return seg.z2[0];
      case 17: return angle_to_upper_closed(seg.ag) / c2r;
      case 19: return seg.c1[0];
      case 20: return seg.c2[0];
      case 21: return seg.c1[0];
      case 22: return seg.c2[0];
      case 23: return power;
      // Power over the area of the ellipse whose half axes are the two beam radii at the segment's
      // end.
      case 24: return power / (pi * seg.w2[0] * seg.w2[1]);
      // Light below the power limit has no meaningful phase and gives 0.
      case 25: return power <= no_power ? 0.0 : std::arg(seg.a) / c2r;
      case 26: return seg.w0[1];
      case 27: return seg.w1[1];
      case 28: return seg.w2[1];
      case 29: return seg.z0[1];
      case 30: return seg.z1[1];
      case 31: return seg.z2[1];
      case 32: return seg.c1[1];
      case 33: return seg.c2[1];
      case 34: return seg.c1[1];
      case 35: return seg.c2[1];
      case 36: return t.tpp;
      case 37: return t.ipath;
      case 38: return parent.x2;
      case 39: return parent.y2;
      case 40: return seg.x2;
      case 41: return seg.y2;
      case 42: return ts.pabs;
      case 43: return ts.dc[0];
      case 44: return ts.dc[1];
      case 45: return -std::sin(end_surface.ag) * seg.rd;
      case 46: return std::cos(end_surface.ag) * seg.rd;
      case 47: return angle_to_upper_closed(seg.ag - start_surface.ag) / c2r;
      case 48: return angle_to_upper_closed(seg.ag - end_surface.ag) / c2r;
      // The planes are added before wrapping, so the total stays within one turn: 200 and 200
      // degrees give 40, where adding the wrapped values would give -320.
      case 49: return angle_to_lower_closed(t.gp1[0] + t.gp1[1]) / c2r;
      case 50: return angle_to_lower_closed(t.gp2[0] + t.gp2[1]) / c2r;
      case 51: return angle_to_lower_closed(t.gp1[0]) / c2r;
      case 52: return angle_to_lower_closed(t.gp1[1]) / c2r;
      case 53: return angle_to_lower_closed(t.gp2[0]) / c2r;
      case 54: return angle_to_lower_closed(t.gp2[1]) / c2r;
      case 55: return gouy(seg.z1[0], seg.z0[0]) / c2r;
      case 56: return gouy(seg.z1[1], seg.z0[1]) / c2r;
      case 57: return gouy(seg.z2[0], seg.z0[0]) / c2r;
      case 58: return gouy(seg.z2[1], seg.z0[1]) / c2r;
      default: return 0.0;
    }
  }
};

// For these codes orsd passes a negative digit count to number. A curvature of 0.5 then prints as
// the radius 2, and a flat one as the limit text instead of 0.0.
bool reciprocal_column(int code) { return code == 21 || code == 22 || code == 34 || code == 35 || code == 43 || code == 44; }

}  // namespace

// The size of nd sets the digits, and a negative nd prints 1/x. With p given, the text starts at
// *p and *p moves behind it; with a null p it is appended after the last nonblank. Any mode but 2
// counts as terminal.
void number(double x, int nd, std::string& line, int* p, std::optional<int> mode) {
  line.resize(std::max<std::size_t>(line.size(), 1), ' ');
  const int m = mode.value_or(1) == 2 ? 2 : 1;
  const NumberMode& f = number_modes[m - 1];
  const int n = std::abs(nd);
  const int p0 = p != nullptr ? *p : after_last_nonblank(line);
  const std::size_t length = line.size();
  const auto put = [&](int pos, std::string_view text) {
    // The caller's line keeps its length; put_text works on 160 positions.
    std::string work = line;
    // Text that runs past the caller's length is cut off when the line is copied back, so a caller
    // that appends must widen its line first.
    work.resize(std::max<std::size_t>(length, line_length), ' ');
    put_text(work, pos, text);
    line = work.substr(0, length);
  };
  // This test comes before the division, so a zero x never reaches 1/x. NaN fails the comparison
  // and falls through to the next branch.
  if (std::abs(x) < f.lolim) {
    if (nd >= 0)
      put(p0 + n, "   0.0");
    else
      put(p0 + n - f.shift, x >= 0 ? f.positive_reciprocal : f.negative_reciprocal);
  } else if (const double v = nd < 0 ? 1.0 / x : x; !std::isfinite(v)) {
    // NaN or an infinity: its text ends on the column's last position, as every value does.
    const std::string text(qvutil::trim_right(qvutil::r2c(v)));
    // With p0 = 2 and n = 4 the zero text fills positions 6 to 11, and a three-letter "NaN" goes
    // to 9 to 11.
    put(p0 + n + 6 - static_cast<int>(text.size()), text);
  } else {
    std::string fmt;
    // The longer exponent is paid for with one digit less, though never fewer than 3. On the
    // terminal a tiny v arises just from a reciprocal, as x = 2e10 giving 5e-11, because a tiny x
    // itself has already printed as zero.
    if ((m == 1 && std::abs(v) >= terminal_large) || std::abs(v) < small_value)
      fmt = "E-1." + num(std::max(n - 1, 3)) + "E+2";
    else
      fmt = "E-1." + num(n) + f.exponent;
    put(p0, qvutil::r2c(v, fmt));
  }
  if (p != nullptr) *p = after_last_nonblank(line);
}

// The first half of iout holds column codes, the second half the width or digit count of the same
// slot. Code 0 must close the list, as it sends the last piece and ends the output line.
void orsd(trace_state& t, int k) {
  const auto& s = store_state();
  const auto& ts = trace_stores();
  const auto& iout = ts.iout[static_cast<std::size_t>(k - 1)];
  const ray_segment& seg = s.rs(t.ir);
  // A segment without a stored parent stands in for its own parent, so the parent columns still
  // have a record to read.
  const ray_segment& parent = s.rs(s.rs.holds(seg.ip) ? seg.ip : t.ir);
  const surface& end_surface = s.sf(t.isf);
  const int s1 = parent.s2;
  // If the start surface isn't stored the end surface replaces it, and the two relative angles,
  // codes 47 and 48, then agree.
  const surface& start_surface = s.sf(s.sf.holds(s1) ? s1 : t.isf);
  const SegmentView view{seg, parent, end_surface, start_surface, t, ts, s.c2r};

  std::string line(line_length, ' ');
  int p = 1;
  for (int i = 1; i <= column_slots; ++i) {
    const int c = iout[static_cast<std::size_t>(i - 1)];
    const int v = iout[static_cast<std::size_t>(column_slots + i - 1)];
    switch (column_key(c).cls) {
      case ColumnClass::none: break;
      case ColumnClass::label: {
        p += 1;
        std::string name(qvutil::trim_right(end_surface.nm));
        while (!name.empty() && (name.back() == '>' || name.back() == ' ')) name.pop_back();
        put_text(line, p, name);
        p += v;
        put_text(line, p, "");
        break;
      }
      case ColumnClass::integer: {
        int value = t.ir;
        if (c == 3) value = s1;
        if (c == 4) value = t.isf;
        if (c == 9) value = seg.cp;
        const std::string field = integer_field(value, v);
        put_text(line, p, field);
        // Moving on by the field's real size keeps a number wider than its column from being
        // overwritten by the next one.
        p += static_cast<int>(field.size());
        break;
      }
      case ColumnClass::action: {
        put_text(line, p + 1, std::string(1, t.act.al));
        if (c == 6) {
          // Order and index appear just for reflection or transmission with a positive igrec: 'r'
          // with order -1 and index 2 gives "r-12". Values of more than one digit turn into stars,
          // and the column takes 5 positions in every case, so later columns stay aligned.
          if ((t.act.al == 'r' || t.act.al == 't') && t.igrec > 0) {
            std::string order = std::abs(t.act.ord) > 9 ? "**" : std::string(1, t.act.ord < 0 ? '-' : '+') +
                                                                     static_cast<char>('0' + std::abs(t.act.ord));
            put_text(line, p + 2, order);
            if (t.act.ix > 0) put_text(line, p + 4, t.act.ix > 9 ? "*" : std::string(1, static_cast<char>('0' + t.act.ix)));
          }
          p += 5;
        } else {
          p += 2;
        }
        break;
      }
      case ColumnClass::medium: {
        const int med = s.cp.holds(seg.cp) ? s.cp(seg.cp).med : 0;
        const std::string field = integer_field(med, 3);
        put_text(line, p, field);
        p += static_cast<int>(field.size());
        break;
      }
      case ColumnClass::number: {
        if (c == 18) {
          // Quadrant digit and the signed deviation from its multiple of 90 degrees.
          if (!std::isfinite(seg.ag)) {
            // No quadrant for a direction that is not a number.
            p += 1;
            number(seg.ag, v, line, &p, k);
            break;
          }
          // The angle is split at the nearest multiple of 90 degrees: 100 gives quadrant 1 and
          // +10, while 350 gives first 3 and 80, then 4 and -10, and the modulo turns 4 into 0.
          const double r = positive_mod(seg.ag, two_pi);
          int q = static_cast<int>(r / (pi / 2));
          double d = r - q * (pi / 2);
          if (d >= pi / 4) d -= pi / 2, q += 1;
          q %= 4;
          p += 1;
          const int at = p;
          number(d / s.c2r, v, line, &p, k);
          // The digit and the plus sign go in after number has run, since its text starts at the
          // same position and would cover them.
          line[static_cast<std::size_t>(at - 1)] = static_cast<char>('0' + q);
          if (d >= 0) line[static_cast<std::size_t>(at)] = '+';
        } else {
          number(view.value(c), reciprocal_column(c) ? -v : v, line, &p, k);
        }
        break;
      }
    }
    // A long line leaves in pieces. The buffer is blanked after each, and the next piece starts at
    // position 2, so that its blank gutter is dropped and the text joins on.
    if (p > piece_limit || c == 0) {
      send_piece(t, k, line, c == 0);
      line.assign(line_length, ' ');
      p = 2;
    }
    if (c == 0) break;
  }
}

}  // namespace lucetra::detail
