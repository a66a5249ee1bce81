// The drawing of one axis (ticks, labels, title, factor and unit) inside the
// coordinate system that ps_axis has moved to the axis start and turned to its
// direction, and the helpers of the curve plots that are worth testing alone.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qvplot::detail {

enum class LabelMode { none, numeric, texts };

// The current axis values of ps_axis and the parameters of the call that the
// ticks and labels read. Lengths in the user length unit.
struct CurrentAxis {
  double len = 0.0;                    // L
  double beg = 0.0, end = 0.0;         // b, e
  bool log = false;                    // logarithmic scale
  int an = 0;                          // label side
  int tm = 0;                          // tick side
  double st = 0.0, sl = 0.0;           // title and tick-label size
  double theta = 0.0;                  // label direction relative to the axis
  LabelMode labels = LabelMode::none;
  double lw = 0.0;                     // axis line width
  std::optional<int> ex_tl;
  std::optional<double> d_tl, d_tm, tmlen;
  const std::string* tltext = nullptr;          // label texts, when given
  const std::vector<double>* tlpos = nullptr;   // label positions, when given
  const std::vector<double>* ltics = nullptr;   // long-tick values, when given
  const std::string* title = nullptr;
  const std::string* unit = nullptr;
};

// Draws the axis; blanks the list of labelled values and fills it. Returns the
// common factor of the labels (1 unless a linear axis needs one), nothing after a fatal message.
std::optional<double> axis(const CurrentAxis& a);

// Appends an entry to the list of labelled values when it fits into 256
// characters; otherwise sets the overflow flag.
void add_list_entry(const std::string& entry);

// The texts of the label-text parameter: separated by ";" without a backslash
// right before it, trailing blanks removed.
std::vector<std::string> split_label_texts(const std::string& s);

// Range and scale that an automatic frame gives one axis of a curve's values.
struct AutoRange {
  double beg = 0.0, end = 0.0;
  int log = 0;                         // 1 logarithmic, 0 linear
};
AutoRange defax(std::span<const double> v);

}  // namespace qvplot::detail
