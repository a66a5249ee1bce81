// Layout stores: the first allocation, growth up and down with records kept at their
// indexes, the fill values, reset and release, and the allocation failure.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/detail/media.hpp"
#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::rtrim;

// Gives a store's inclusive index range as one pair, so that a single comparison checks both ends.
// It serves any store with lbound() and ubound(), also lists inside a record such as sb(0).vol.
template <class T>
std::pair<int, int> bounds(const T& store) {
  return {store.lbound(), store.ubound()};
}

TEST(LayoutStores, FirstAllocation) {
  test_support::run_layout_child("stores_first", [] {
    lucetra::lq_init({.plot = 0});
    const auto& s = layout();
    struct Case {
      const char* what;
      std::pair<int, int> got, want;
    };
    // Ranges are inclusive and many start at 0 or below: sf runs from -4 because the four sides of
    // the outside frame lie at -4 .. -1, and numbered surfaces count from 1 up to 32.
    const Case cases[] = {
        {"cp", bounds(s.cp), {-1, 8}},  {"sf", bounds(s.sf), {-4, 32}}, {"bm", bounds(s.bm), {1, 1}},
        {"rs", bounds(s.rs), {-5, 16}}, {"sb", bounds(s.sb), {0, 8}},   {"nc", bounds(s.nc), {0, 0}},
        {"is", bounds(s.is), {0, 0}},   {"in", bounds(s.in), {0, 0}},   {"fr", bounds(s.fr), {1, 1}},
        {"ls", bounds(s.ls), {0, 0}},   {"ca", bounds(s.ca), {0, 0}},   {"om", bounds(s.om), {0, 1}},
        {"gd", bounds(s.gd), {0, 0}},   {"medu", bounds(s.medu), {0, 1}},
        {"sb(0) volumes", bounds(s.sb(0).vol), {0, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_FALSE(s.sr.exists());
    // The capacity is 0 although record 0 of ca exists, so the first cavity already has to grow
    // the store.
    EXPECT_EQ(s.mnca, 0);
    // nfos is the lowest index of sf in use and moves down by four with each layout frame; without
    // one it stands at the outside frame's -4.
    EXPECT_EQ(s.nfos, -4);
    EXPECT_EQ(rtrim(s.sf(1).ac), "n");
    EXPECT_EQ(s.sf(1).ac.size(), 66u);
    EXPECT_EQ(s.sf(1).lc, -99);
    EXPECT_EQ(s.bm(1).seg, (std::array<int, 2>{-1, -1}));
    EXPECT_EQ(s.cp(-1).tls.extent(1), 0);
    EXPECT_EQ(s.cp(8).tlp.extent(2), 2);
    EXPECT_EQ(s.gd(0).r.lbound(), 0);
    EXPECT_EQ(s.gd(0).r.ubound(), 0);
    EXPECT_EQ(rtrim(s.ls(0).nm), "");
    EXPECT_EQ(s.ca(0).mct, 0);
    EXPECT_EQ(s.rs(-5).act.al, ' ');
    EXPECT_DOUBLE_EQ(s.om(0).n, 1.0);
    EXPECT_DOUBLE_EQ(s.om(1).n, 1.5);
    EXPECT_EQ(lucetra::lenses.size(), 0);
  });
}

TEST(LayoutStores, SurfacesGrowUpAndDown) {
  test_support::run_layout_child("stores_sf", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    // Each record carries its own index, so a record lost or shifted by the growth below shows up
    // as a wrong x.
    for (int i = 1; i <= 32; ++i) s.sf(i).x = i;
    // The caller raises ns first and grows the store only when ns exceeds mnsf: 33 > 32 doubles
    // the capacity to 64. Writing sf(33) before that would lie outside the store.
    s.ns = 33;                             // the 33rd surface
    if (s.ns > s.mnsf) s.sf = lucetra::alloc_sf(s.sf);
    EXPECT_EQ(s.mnsf, 64);
    EXPECT_EQ(bounds(s.sf), (std::pair{-4, 64}));
    for (int i = 1; i <= 32; ++i) EXPECT_DOUBLE_EQ(s.sf(i).x, i) << i;
    EXPECT_EQ(rtrim(s.sf(-4).nm), "@ bottom outside");
    EXPECT_EQ(rtrim(s.sf(33).ac), "n");

    // With true the store grows by four records at the lower end only: -4 becomes -8 and the upper
    // bound stays 64. Existing records keep their indexes, so -8 .. -5 are fill records with a
    // blank name and k = 1.
    s.sf = lucetra::alloc_sf(s.sf, true);  // a layout frame's block below
    EXPECT_EQ(s.nfos, -8);
    EXPECT_EQ(bounds(s.sf), (std::pair{-8, 64}));
    EXPECT_EQ(rtrim(s.sf(-1).nm), "@ right outside");
    EXPECT_DOUBLE_EQ(s.sf(32).x, 32);
    EXPECT_EQ(rtrim(s.sf(-8).nm), "");
    EXPECT_EQ(s.sf(-8).k, 1);
  });
}

// A store grows and shrinks around its records: a record it keeps stays where it
// is, and every index new to the store holds a fill record, also one that the
// store held before it shrank.
TEST(LayoutStores, RecordsStayInPlaceWhileTheStoreGrows) {
  // A Store by itself needs no layout state, so this runs without a child process and without
  // lq_init.
  lucetra::Store<lucetra::surface> st;
  st.resize(1, 3);
  for (int i = 1; i <= 3; ++i) st(i).x = i;
  st(2).nm = "# kept";
  // The address is compared after every resize. This holds only because each range below contains
  // index 2; a record outside the new range is given up.
  const lucetra::surface* const second = &st(2);
  struct Case {
    const char* what;
    int lb, ub;
  };
  // The order matters, as each case starts from the range the one before left: 2 .. 2 drops
  // everything but record 2, and the last case brings the dropped indexes back.
  const Case cases[] = {{"up, many blocks", 1, 5000}, {"down, many blocks", -3000, 5000},
                        {"shrunk at both ends", 2, 2},  {"grown again", -10, 20000}};
  for (const Case& c : cases) {
    st.resize(c.lb, c.ub);
    EXPECT_EQ(bounds(st), (std::pair{c.lb, c.ub})) << c.what;
    EXPECT_EQ(&st(2), second) << c.what;
    EXPECT_EQ(st(2).x, 2) << c.what;
    EXPECT_EQ(st(2).nm, lucetra::fixed_text("# kept", lucetra::surface::nm_len)) << c.what;
  }
  // Held before the shrinking, and fill records again since.
  for (int i : {1, 3}) {
    // Records 1 and 3 held x = 1 and x = 3 before the store shrank to 2 .. 2; a 0 here shows that
    // regrowth does not bring old contents back.
    EXPECT_EQ(st(i).x, 0) << i;
    EXPECT_EQ(rtrim(st(i).ac), "n") << i;
  }
  // Iterating must reach both ends of a range that starts below 0: -10 .. 20000 holds 20011
  // records, each adding 1.
  int records = 0;
  for (const lucetra::surface& f : st) records += f.k;  // k is 1 in a fill record
  EXPECT_EQ(records, st.size());
  st.release();
  EXPECT_FALSE(st.exists());
  EXPECT_EQ(st.size(), 0);
}

// The fixed-length texts of a record: cut or padded to their length, read as
// views of all their characters.
TEST(LayoutStores, FixedLengthTextsArePaddedAndCut) {
  lucetra::padded_text<4> t;
  EXPECT_EQ(t.view(), "    ");
  t = "ab";
  EXPECT_EQ(t, "ab  ");
  EXPECT_EQ(t.find('b'), 1u);
  EXPECT_EQ(t.substr(1, 2), "b ");
  // Six characters are cut to the first four, "abcd"; the write to index 3 then makes it "abc>".
  t = std::string("abcdef");
  EXPECT_EQ(std::string_view(t), "abcd");
  t[3] = '>';
  EXPECT_EQ(t.rfind('>'), 3u);
  // assign replaces the whole text, so the positions after the two dashes become blanks and
  // nothing of "abc>" remains.
  t.assign(2, '-');
  EXPECT_EQ(t, "--  ");
  EXPECT_EQ(t, lucetra::padded_text<4>("--"));
  // Padding counts in a comparison with plain text: "--" has two characters and the record text
  // four. The line above is equal because its right side was padded on construction too.
  EXPECT_FALSE(t == "--");
}

TEST(LayoutStores, RaySegmentsGrowDownKeepingEigenrayEstimates) {
  test_support::run_layout_child("stores_rs", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    // Marks at the old lower end, among the negative indexes and at the upper end show that growth
    // in either direction moves no record.
    s.rs(-5).act = {'c', 2, 1};
    s.rs(-2).ag = 0.5;
    s.rs(16).x2 = 7;
    s.rs = lucetra::alloc_rs(s.rs, true);
    EXPECT_EQ(bounds(s.rs), (std::pair{-9, 16}));
    EXPECT_EQ(s.rs(-5).act.al, 'c');
    EXPECT_EQ(s.rs(-5).act.ord, 2);
    EXPECT_DOUBLE_EQ(s.rs(-2).ag, 0.5);
    EXPECT_DOUBLE_EQ(s.rs(16).x2, 7);
    // The four new records must be blank, not copies of the old lowest record, whose action is 'c'
    // with order 2 and index 1.
    for (int i = -9; i <= -6; ++i) {
      EXPECT_EQ(s.rs(i).act.al, ' ') << i;
      EXPECT_EQ(s.rs(i).act.ord, 0) << i;
      EXPECT_EQ(s.rs(i).act.ix, 0) << i;
    }
    // Without the second argument the store grows upwards, 16 to 32, and keeps the lower bound -9
    // reached before.
    s.rs = lucetra::alloc_rs(s.rs);
    EXPECT_EQ(bounds(s.rs), (std::pair{-9, 32}));
    EXPECT_DOUBLE_EQ(s.rs(16).x2, 7);
  });
}

TEST(LayoutStores, StoresThatGrowByOneOrToASize) {
  test_support::run_layout_child("stores_small", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    // Here the second argument is the wanted upper index, not a direction, and the store does not
    // exist before this call.
    s.sr = lucetra::alloc_sr(s.sr, 2);
    s.sr(1).nm = lucetra::fixed_text("M1@2", 32);
    s.sr(2).nw = 2;
    s.sr = lucetra::alloc_sr(s.sr, 3);
    EXPECT_EQ(rtrim(s.sr(1).nm), "M1@2");
    EXPECT_EQ(s.sr(2).nw, 2);
    EXPECT_EQ(rtrim(s.sr(3).nm), "");
    // The fill value of nw is INT_MAX rather than 0, unlike that of the fields checked after it.
    EXPECT_EQ(s.sr(3).nw, INT_MAX);
    EXPECT_EQ(s.sr(3).nf, 0);
    EXPECT_EQ(s.sr(3).irs, 0);
    EXPECT_EQ(s.sr(3).k, 1);

    s.gd = lucetra::alloc_gd(s.gd, 3);
    s.gd(2).gf = 600;
    s.gd(3).r = qvutil::ComplexVector{};
    s.gd(3).r.allocate(-1, 1, lucetra::complex{0.5, 0});
    s.gd = lucetra::alloc_gd(s.gd, 2);     // fewer records: the rest is dropped
    EXPECT_EQ(bounds(s.gd), (std::pair{0, 2}));
    EXPECT_DOUBLE_EQ(s.gd(2).gf, 600);
    // Index 3 was dropped by the shrink to 2, so it comes back as a fill record together with the
    // new 4.
    s.gd = lucetra::alloc_gd(s.gd, 4);
    EXPECT_EQ(bounds(s.gd(4).t), (std::pair{0, 0}));
    EXPECT_DOUBLE_EQ(s.gd(3).gf, 0);

    s.bm = lucetra::alloc_bm(s.bm);
    EXPECT_EQ(s.mnib, 2);
    EXPECT_EQ(s.bm(2).seg, (std::array<int, 2>{-1, -1}));
    s.sb(3).irs = 9;
    s.sb = lucetra::alloc_sb(s.sb);
    EXPECT_EQ(bounds(s.sb), (std::pair{0, 16}));
    EXPECT_EQ(s.sb(3).irs, 9);
    EXPECT_EQ(bounds(s.sb(0).vol), (std::pair{0, 4}));  // lists move with their records

    // A table of 3 by 2 elements, all 5, held by a record: it has to survive the doubling of the
    // store from 8 to 16.
    s.cp(2).tls.allocate(1, 3, 1, 2, 5);
    s.cp = lucetra::alloc_cp(s.cp);
    EXPECT_EQ(s.mncp, 16);
    EXPECT_EQ(s.cp(2).tls(3, 2), 5);
    EXPECT_EQ(s.cp(16).tlp.extent(2), 2);

    // For cavities the caller raises mnca itself before the call, and alloc_ca makes the store
    // reach that index; alloc_bm and alloc_cp raise their capacities on their own.
    s.mnca += 1;
    s.ca = lucetra::alloc_ca(s.ca);
    s.ca(1).isf = 4;
    EXPECT_EQ(lucetra::cavities.size(), 1);
    EXPECT_EQ(lucetra::cavities(1).isf, 4);
  });
}

// Many surfaces at one spot add a coincident hit each: the store doubles its size, as the
// segment and split-beam stores do, and keeps its records.
TEST(LayoutStores, CoincidentHitStoreDoubles) {
  test_support::run_layout_child("stores_coincident", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    EXPECT_EQ(bounds(s.is), (std::pair{0, 0}));
    s.is(0).isf = 5;
    // Counting record 0, the store holds 2, 4, 8 and 16 records, so each upper bound is twice the
    // one before plus 1.
    for (const int ub : {1, 3, 7, 15}) {
      s.is = lucetra::alloc_is(s.is);
      EXPECT_EQ(s.mnis, ub);
      EXPECT_EQ(bounds(s.is), (std::pair{0, ub}));
    }
    EXPECT_EQ(s.is(0).isf, 5);
  });
}

// Every reader of a medium (tracer, drawing, exporters) takes it through medium_of: a
// number below 0 or beyond the media store is free space, also before the store exists.
TEST(LayoutStores, MediaOutsideTheStoreAreFreeSpace) {
  test_support::run_layout_child("stores_media", [] {
    struct Case {
      const char* what;
      int m;
      lucetra::medium want;
    };
    // Checks both ways to a medium's index, the whole record and refractive_index alone, so that
    // they cannot drift apart.
    const auto check = [](const Case& c) {
      const lucetra::medium got = lucetra::detail::medium_of(layout(), c.m);
      EXPECT_EQ(got.n, c.want.n) << c.what;
      EXPECT_EQ(got.abs, c.want.abs) << c.what;
      EXPECT_EQ(got.tlc, c.want.tlc) << c.what;
      EXPECT_EQ(lucetra::detail::refractive_index(layout(), c.m), c.want.n) << c.what;
    };
    check({"no store yet", 0, {1.0, 0.0, 0.0}});
    lucetra::lq_init({.plot = 0});
    // Defines medium 2, which lengthens the store to 0 .. 2; number 3 below is therefore the first
    // one beyond it.
    lucetra::lq_set({.k = 2, .rix = std::vector{1.7}, .abs = std::vector{0.25}, .tlc = std::vector{0.5}});
    const Case cases[] = {
        {"below 0", -1, {1.0, 0.0, 0.0}},
        {"far below 0", INT_MIN, {1.0, 0.0, 0.0}},
        {"air of lq_init", 0, {1.0, 0.0, 0.0}},
        {"glass of lq_init", 1, {1.5, 0.0, 0.0}},
        {"set", 2, {1.7, 0.25, 0.5}},
        {"beyond the store", 3, {1.0, 0.0, 0.0}},
        {"far beyond", INT_MAX, {1.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) check(c);
  });
}

TEST(LayoutStores, ResetEmptiesTheLayout) {
  test_support::run_layout_child("stores_reset", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    // Counters and records are set by hand to values a fresh layout does not have, so that each
    // check below can tell a cleared field from an untouched one.
    s.ns = 2, s.noc = 1, s.nb = 1, s.ngd = 1, s.nmd = 1, s.ir = 5, s.inc = 1, s.icav = 1, s.npin = 1;
    s.sf(2).k = 7, s.sf(2).nrep = 2, s.sf(2).prot = 1, s.sf(2).kbeg = 3;
    s.sf(-1).k = 4;
    s.cp(1).tls.allocate(1, 2, 1, 2, 1);
    s.mnca = 1;
    s.ca = lucetra::alloc_ca(s.ca);
    s.ca(1).inc = 3;
    s.in(0).irs = {3, 4};
    s.in(0).isf = 2;
    s.sb(0).irs = 6;
    s.nsr = 1;
    s.sr = lucetra::alloc_sr(s.sr, 1);

    lucetra::lq_reset();                   // level 1: rewinds, the layout stays
    EXPECT_EQ(s.ir, 0);
    EXPECT_EQ(s.sf(2).k, 1);
    EXPECT_EQ(s.sf(2).kbeg, 1);
    EXPECT_EQ(s.sf(2).nrep, 0);
    EXPECT_EQ(s.sf(2).prot, 0);
    EXPECT_EQ(s.sf(-1).k, 4);              // frame surfaces untouched
    EXPECT_EQ(s.ns, 2);

    // Level 2 drops the layout: the totals take over the counts it had (ns = 2 gives sftot = 2),
    // then the counters return to 0 and the records in use to their fill values.
    lucetra::lq_reset(2);
    EXPECT_EQ(s.ns, 0);
    EXPECT_EQ(s.sftot, 2);
    EXPECT_EQ(s.cptot, 1);
    EXPECT_EQ(s.bmtot, 1);
    EXPECT_EQ(s.catot, 1);
    EXPECT_EQ(s.mnca, 0);
    // After a reset mnca and the upper bound of ca differ, so the number of cavities must be read
    // from mnca, not from the store.
    EXPECT_EQ(s.ca.ubound(), 1);           // kept until the next cavity
    EXPECT_EQ(s.ca(1).inc, 0);
    EXPECT_EQ(s.cp(1).tls.extent(1), 0);
    EXPECT_EQ(s.cp(1).tlp.extent(2), 2);
    EXPECT_EQ(s.in(0).irs, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(s.in(0).isf, 0);
    EXPECT_EQ(s.sb(0).irs, 0);
    EXPECT_FALSE(s.sr.exists());
    EXPECT_EQ(s.nsr + s.ngd + s.nmd + s.inc + s.icav + s.npin + s.noc + s.nb, 0);
    EXPECT_EQ(s.mnsf, 32);                 // capacities stay
  });
}

TEST(LayoutStores, EndReleasesAndNextRunAllocatesAgain) {
  test_support::run_layout_child("stores_release", [] {
    lucetra::lq_init({.plot = 0});
    auto& s = layout();
    // Both stores are grown first, so that the ranges after the second lq_init prove a fresh
    // allocation and not a reuse of the larger stores.
    s.sf = lucetra::alloc_sf(s.sf);
    s.rs = lucetra::alloc_rs(s.rs, true);
    lucetra::lq_exit();
    EXPECT_FALSE(s.cp.exists() || s.sf.exists() || s.rs.exists() || s.om.exists() || s.gd.exists());
    EXPECT_FALSE(s.medu.allocated());
    lucetra::lq_init({.plot = 0});
    EXPECT_EQ(bounds(s.sf), (std::pair{-4, 32}));
    EXPECT_EQ(bounds(s.rs), (std::pair{-5, 16}));
  });
}

// A store that cannot be allocated ends the run, with its document, and the process.
TEST(LayoutStores, AllocationFailureIsFatal) {
  auto child = test_support::run_layout_child(
      "stores_fail",
      [] {
        lucetra::lq_init({.psout = "t"});
        auto& s = layout();
        // One record more than the limit; the limit has to stay below INT_MAX for this sum to fit
        // an int.
        s.sr = lucetra::alloc_sr(s.sr, static_cast<int>(lucetra::max_store_records) + 1);
      },
      3, "\\(Re\\)allocation of space for saved ray segments failed!");
  // The child ended with status 3, yet its document must be complete: the trailer is written and
  // the page renders.
  const std::string ps = child.file("t.ps");
  EXPECT_NE(ps.find("%%EOF"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
