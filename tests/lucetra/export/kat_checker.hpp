// A checker of FINESSE files built from the simulator's command syntax: keywords with
// their field counts, numbers read whole, name and node lengths, nodes joined at most
// twice, components of attr and cav lines defined, comments at the comment column; and,
// against the traced segments of the exported range, that every traced stretch has its
// place in the file and that a node stays open only where light leaves the model.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kat_check {

inline std::vector<std::string> words(const std::string& code) {
  std::istringstream in(code);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

inline bool is_number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

// The problems found in the text of a .kat file; empty when it passes.
inline std::vector<std::string> problems(const std::string& text) {
  std::vector<std::string> bad;
  std::map<std::string, int> node_uses;
  std::set<std::string> components;
  std::vector<std::pair<int, std::string>> references;  // components named by attr and cav lines
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    const std::string where = "line " + std::to_string(n) + " '" + line + "': ";
    if (!line.empty() && line.back() == ' ') bad.push_back(where + "trailing blank");
    if (line.size() > 160) bad.push_back(where + "longer than 160");
    if (line.empty() || line[0] == '#') continue;
    std::string code = line;
    const std::size_t hash = line.find(" #");
    if (hash != std::string::npos) {
      code = line.substr(0, hash);
      const std::size_t len = code.find_last_not_of(' ') + 1;
      const std::size_t col = std::max<std::size_t>(40, 8 * ((len + 2 + 7) / 8));
      if (hash + 1 != col) bad.push_back(where + "comment at column " + std::to_string(hash + 1));
    }
    const auto w = words(code);
    if (w.empty()) continue;
    const std::string& k = w[0];
    const std::size_t f = w.size() - 1;
    auto numbers = [&](std::initializer_list<std::size_t> at) {
      for (std::size_t i : at)
        if (i < w.size() && !is_number(w[i])) bad.push_back(where + "not a number: " + w[i]);
    };
    auto name = [&](std::size_t i) {
      if (i < w.size() && w[i].size() > 10) bad.push_back(where + "name too long: " + w[i]);
    };
    auto nodes = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i <= to && i < w.size(); ++i) {
        if (w[i].size() > 8) bad.push_back(where + "node too long: " + w[i]);
        if (w[i] != "dump") ++node_uses[w[i]];
      }
    };
    if (k == "l") {
      if (f != 4) bad.push_back(where + "l takes 4 fields");
      name(1), numbers({2, 3}), nodes(4, 4);
      components.insert(w[1]);
    } else if (k == "gauss") {
      if (f != 5 && f != 7) bad.push_back(where + "gauss takes 5 or 7 fields");
      name(1), numbers({4, 5, 6, 7});
    } else if (k == "s") {
      if (f != 4 && f != 5) bad.push_back(where + "s takes 4 or 5 fields");
      name(1), numbers(f == 5 ? std::initializer_list<std::size_t>{2, 3} : std::initializer_list<std::size_t>{2});
      nodes(f - 1, f);
    } else if (k == "m") {
      if (f != 6) bad.push_back(where + "m takes 6 fields");
      name(1), numbers({2, 3, 4}), nodes(5, 6);
      components.insert(w[1]);
    } else if (k == "bs") {
      if (f != 9) bad.push_back(where + "bs takes 9 fields");
      name(1), numbers({2, 3, 4, 5}), nodes(6, 9);
      components.insert(w[1]);
    } else if (k == "attr") {
      if (f < 3 || f % 2 != 1) bad.push_back(where + "attr takes a component and name-value pairs");
      for (std::size_t i = 3; i < w.size(); i += 2) numbers({i});
      if (f >= 1) references.push_back({n, w[1]});
    } else if (k == "cav") {
      if (f != 5) bad.push_back(where + "cav takes 5 fields");
      name(1);
      if (f >= 3) references.push_back({n, w[2]});
      if (f >= 5) references.push_back({n, w[4]});
    } else if (k == "lambda") {
      if (f != 1) bad.push_back(where + "lambda takes 1 field");
      numbers({1});
    } else if (k == "pd") {
      if (f != 2) bad.push_back(where + "pd takes 2 fields");
      name(1);
    } else if (k == "noxaxis") {
      if (f != 0) bad.push_back(where + "noxaxis takes no field");
    } else {
      bad.push_back(where + "unknown keyword " + k);
    }
  }
  for (const auto& [node, uses] : node_uses)
    if (uses > 2) bad.push_back("node " + node + " joined " + std::to_string(uses) + " times");
  for (const auto& [line, c] : references)
    if (!components.count(c)) bad.push_back("line " + std::to_string(line) + ": component " + c + " not defined");
  return bad;
}

// A traced segment as the file check needs it.
struct TracedSegment {
  int m = 0;                           // segment number
  int parent = 0;
  int start = 0;                       // surface its parent ended on; 0: the beam start
  int end = 0;                         // surface it ends on; negative: a frame; 0: none (a beam's start)
  char act = ' ';                      // letter of the action that began it
  bool transparent = false;            // it ends on a surface of only "h", "i", "n" (and runs in a component)
};

// The surface of a component node "n" + surface number + re-use letter + port letter;
// 0 for the laser node, which is "n" + a segment number alone.
inline int node_surface(const std::string& node) {
  std::size_t i = 1;
  while (i < node.size() && std::isdigit(static_cast<unsigned char>(node[i]))) ++i;
  if (node.size() < 2 || node[0] != 'n' || i == 1 || i == node.size()) return 0;
  return std::atoi(node.substr(1, i - 1).c_str());
}

// The segments that the export's warning names as not in the file, and the number of the
// others that it counts without naming them.
struct NotInFile {
  std::vector<int> named;
  int more = 0;
};

// The warning "Ray segments 4, 5 (and n more) in range are not in the FINESSE file!" read
// from the messages of an export; none when they do not hold it.
inline NotInFile not_in_file(const std::string& messages) {
  const std::string head = "Ray segments ", tail = " in range are not in the FINESSE file!";
  NotInFile w;
  const std::size_t at = messages.find(head);
  if (at == std::string::npos) return w;
  const std::size_t end = messages.find(tail, at);
  if (end == std::string::npos) return w;
  std::istringstream in(messages.substr(at + head.size(), end - at - head.size()));
  for (std::string x; in >> x;) {
    if (x == "(and") {
      in >> w.more;
      break;
    }
    w.named.push_back(std::atoi(x.c_str()));
  }
  return w;
}

// The problems of a .kat file against the traced segments of its exported range. Only the
// lines of the model count (l, m, bs, s). A node used once must be where light leaves the
// model: a splitter port no branch takes, the laser node of a range without segments, or a
// mirror's back node that no traced transmission leaves except through a frame or as a
// segment that the warning names. Every
// segment has its own space line, runs along a space already written (the way back in a
// linear cavity), is spanned with the segment after it by one space across a transparent
// surface, ends on a frame, or is one of those that the warning `missing` counts: the first
// five of them in order named, the others counted.
inline std::vector<std::string> trace_problems(const std::string& text, const std::vector<TracedSegment>& segs,
                                               const NotInFile& missing = {}) {
  std::vector<std::string> bad;
  std::map<std::string, int> uses;
  std::set<std::string> splitter_nodes, back_nodes, laser_nodes;
  std::set<int> spaces;                          // segment numbers of the space lines
  std::set<std::pair<int, int>> spans;           // surfaces joined by a space, both ways
  // The laser node "n" + the parent of the first segment stands on that parent's end surface.
  std::string laser;
  if (!segs.empty()) laser = std::string("n").append(std::to_string(segs.front().parent));
  auto surface_of = [&](const std::string& node) {
    return node == laser && !segs.empty() ? segs.front().start : node_surface(node);
  };
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto w = words(line.substr(0, line.find(" #")));
    if (w.empty()) continue;
    auto use = [&](std::size_t i) {
      if (i < w.size() && w[i] != "dump") ++uses[w[i]];
    };
    if (w[0] == "l" && w.size() == 5) {
      use(4), laser_nodes.insert(w[4]);
    } else if (w[0] == "s" && w.size() >= 5) {
      use(w.size() - 2), use(w.size() - 1);
      if (w[1].rfind("rs", 0) == 0) spaces.insert(std::atoi(w[1].c_str() + 2));
      const int a = surface_of(w[w.size() - 2]), b = surface_of(w[w.size() - 1]);
      spans.insert({a, b}), spans.insert({b, a});
    } else if (w[0] == "m" && w.size() == 7) {
      use(5), use(6);
      if (w[6] != "dump") back_nodes.insert(w[6]);
    } else if (w[0] == "bs" && w.size() == 10) {
      for (std::size_t i = 6; i < 10; ++i) use(i), splitter_nodes.insert(w[i]);
    }
  }
  for (const auto& [node, n] : uses) {
    if (n != 1) continue;
    if (splitter_nodes.count(node)) continue;
    if (laser_nodes.count(node) && spaces.empty()) continue;
    if (back_nodes.count(node)) {
      const int k = node_surface(node);
      bool lost = false;
      // A transmission that the warning names is known to be missing.
      for (const auto& g : segs)
        if (g.start == k && g.act == 't' && g.end >= 0 &&
            std::find(missing.named.begin(), missing.named.end(), g.m) == missing.named.end())
          lost = true;
      if (!lost) continue;
    }
    bad.push_back("node " + node + " used once, but light goes on there");
  }
  std::map<int, const TracedSegment*> by_number;
  for (const auto& g : segs) by_number[g.m] = &g;
  // Placed: a space of its own, or spanned with the segments after it across transparent surfaces.
  auto placed = [&](const TracedSegment& g) {
    const TracedSegment* at = &g;
    for (std::size_t hops = 0; at && hops <= segs.size(); ++hops) {
      if (spaces.count(at->m)) return true;
      if (!at->transparent) return false;
      auto next = by_number.find(at->m + 1);
      at = next != by_number.end() && next->second->parent == at->m ? next->second : nullptr;
    }
    return false;
  };
  std::vector<const TracedSegment*> lost;
  for (const auto& g : segs) {
    // A start segment of a beam ends on no surface (0): there is nothing to place.
    if (g.end <= 0 || placed(g)) continue;
    if (g.start > 0 && g.end > 0 && spans.count({g.start, g.end})) continue;
    lost.push_back(&g);
  }
  std::sort(lost.begin(), lost.end(), [](const TracedSegment* a, const TracedSegment* b) { return a->m < b->m; });
  const std::size_t counted = missing.named.size() + static_cast<std::size_t>(std::max(missing.more, 0));
  for (std::size_t i = 0; i < lost.size(); ++i) {
    const TracedSegment& g = *lost[i];
    const bool named = i < missing.named.size() && missing.named[i] == g.m;
    if (named || (i >= missing.named.size() && i < counted)) continue;
    bad.push_back("segment " + std::to_string(g.m) + " (surface " + std::to_string(g.start) + " -> " +
                  std::to_string(g.end) + ") has no place in the file");
  }
  if (lost.size() != counted)
    bad.push_back("the warning counts " + std::to_string(counted) + " segments not in the file, the file lacks " +
                  std::to_string(lost.size()));
  return bad;
}

}  // namespace kat_check
