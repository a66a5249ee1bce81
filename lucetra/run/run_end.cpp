// Reset and end of a layout run: lq_reset, lq_exit.
#include <algorithm>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/drawing/stepwise.hpp"
#include "lucetra/run/run.hpp"
#include "lucetra/store/messages.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {
namespace {

using detail::StoreState;

// Closes the open user object: it becomes the next numbered object, executed at once.
void close_user_object(StoreState& s) {
  auto& d = detail::drawing_state();
  if (d.duo_bs == 0) return;
  s.nudo += 1;
  const std::string name = "LQudo" + detail::num(s.nudo);
  qvplot::ps_out({"}/" + name, "DO", name, "XO"});
  d.duo_bs = 0;
}

// Writes the pages of a pending stepwise drawing, each followed by the objects closed
// after the drawing began.
void write_stepwise_pages(StoreState& s) {
  auto& d = detail::drawing_state();
  // One page per segment of the range and a last one. More pages than that (or than segments
  // in the store, for a range below them) means the drawing cannot end by itself, so it is
  // switched off; a range of any size stays below max_stepwise_pages.
  constexpr long long max_stepwise_pages = 1 << 20;
  const long long range = static_cast<long long>(d.saved.lrs) - d.ilrs_s;
  const long long max_pages =
      std::min(std::max(static_cast<long long>(s.rs.size()), range) + 2, max_stepwise_pages);
  for (long long page = 0; d.stepwise == 1; ++page) {
    if (page >= max_pages) {
      d.stepwise = 0;
      break;
    }
    detail::write_stepwise_page();
    for (int i = s.nudo_bs + 1; i <= s.nudo; ++i) qvplot::ps_out({"LQudo" + detail::num(i), "XO"});
  }
}

int pending_interferences(const StoreState& s) {
  if (!s.in.exists()) return 0;
  return static_cast<int>(std::count_if(s.in.begin(), s.in.end(), [](const auto& r) { return r.isf != 0; }));
}

void print_statistics(const StoreState& s) {
  lq_msg(0, "\\\\Lucetra statistics:");
  lq_msg(0, "  Number of optical components:  " + detail::num(s.cptot));
  lq_msg(0, "  Number of optical surfaces:  " + detail::num(s.sftot));
  lq_msg(0, "  Number of optical cavities:  " + detail::num(s.catot));
  lq_msg(0, "  Number of input beams:  " + detail::num(s.bmtot));
  lq_msg(0, "  Number of ray segments:  " + detail::num(s.rstot));
  lq_msg(0, "  Number of beams split off:  " + detail::num(s.sbtot) + "\\\\");
}

void release_stores(StoreState& s) {
  s.cp.release();
  s.sf.release();
  s.fr.release();
  s.in.release();
  s.ls.release();
  s.ca.release();
  s.is.release();
  s.nc.release();
  s.rs.release();
  s.bm.release();
  s.om.release();
  s.sb.release();
  s.gd.release();
  s.medu.release();
  s.sr.release();
  // The binding tables count as not created, so that the next run makes their sentinels again.
  for (auto* t : {&s.bound_a, &s.bound_c, &s.bound_r, &s.bound_i}) std::vector<bound_variable>().swap(t->entries);
}

// Marks lq_exit as running for as long as it runs.
class ExitGuard {
 public:
  explicit ExitGuard(StoreState& s) : s_(s), was_(s.exiting) { s_.exiting = true; }
  ~ExitGuard() { s_.exiting = was_; }
  ExitGuard(const ExitGuard&) = delete;
  ExitGuard& operator=(const ExitGuard&) = delete;

 private:
  StoreState& s_;
  bool was_;
};

}  // namespace

void lq_reset(std::optional<int> level) {
  qvutil::TraceScope trace("LQ_RESET");
  detail::require_run();
  auto& s = detail::store_state();
  s.ir = 0;
  for (int i = 0; i <= s.ns; ++i) {
    if (!s.sf.holds(i)) break;
    auto& f = s.sf(i);
    f.k = 1, f.kbeg = 1, f.nrep = 0, f.prot = 0;
  }
  if (level.value_or(1) <= 1) return;

  s.catot += s.mnca;
  s.mnca = 0, s.icav = 0;
  for (auto& c : s.ca) c.inc = 0;
  s.inc = 0, s.npin = 0;
  s.bmtot += s.nb;
  s.nb = 0, s.nmd = 0;
  s.cptot += s.noc;
  for (int i = 1; i <= s.noc && s.cp.holds(i); ++i) {
    s.cp(i).tls.allocate(1, 0, 1, 0, 0);
    s.cp(i).tlp.allocate(1, 0, 1, 2, 0.0);
  }
  s.noc = 0;
  s.sftot += s.ns;
  s.ns = 0, s.ngd = 0;
  if (s.sb.holds(0)) s.sb(0).irs = 0;
  if (s.in.holds(0)) s.in(0).irs = {0, 0};
  for (auto& r : s.in) r.isf = 0;
  s.nsr = 0;
  s.sr.release();
}

void lq_exit(std::optional<int> level_arg) {
  auto& s = detail::store_state();
  const int level = std::clamp(level_arg.value_or(0), -1, 2);
  // A user object that lq_exit opens (level 2) is one that a fatal message must close.
  detail::register_run_end(lq_exit);
  ExitGuard guard(s);

  close_user_object(s);
  write_stepwise_pages(s);
  detail::release_stepwise_steps();
  if (level >= 2) {
    detail::drawing_state().duo_bs = 1;
    qvplot::ps_out({"{"});
    return;
  }
  if (s.page == 0) return;

  s.npin = pending_interferences(s);
  if (s.npin > 0)
    lq_msg(1, "There is(are) still (at least) " + detail::num(s.npin) + " pending interference(s)!");
  if (level >= 0) {
    s.bmtot += s.nb, s.cptot += s.noc, s.sftot += s.ns, s.catot += s.mnca;
    if (s.pstat_ == 1) print_statistics(s);
    s.nb = 0, s.noc = 0, s.ns = 0, s.mnca = 0;
  }
  if (level >= 1) return;

  s.page = 0;
  if (s.plot_ == 1)
    qvplot::ps_exit(s.npg, std::nullopt, "Lucetra");
  else
    qvplot::ps_exit();
  release_stores(s);
  qvutil::drop_fatal_end(exitsr);  // the run is over
  qvutil::saft(std::nullopt, std::nullopt, 1);
}

}  // namespace lucetra
