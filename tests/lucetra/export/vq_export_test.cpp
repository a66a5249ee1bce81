// The Vorquel exporter: entry checks, file and program names, the program's frame, the
// beam path of hand-built traces, the marks it leaves and the run of vqcr.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/detail/state.hpp"
#include "tests/lucetra/export/vq_fixtures.hpp"

namespace {

using namespace vq_fixtures;

// Equality covers the whole line, so an expected string has to carry the program's indentation and
// its trailing blanks. A line found merely as part of a longer one does not count.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}
// A search with rfind from position 0 can match at the start of the line alone, so a prefix
// further along does not count. Each match adds a bool, taken as 1.
int count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}
// Counts by extension in the current directory without going into subfolders. The comparison is
// exact, so a name ending in ".F90" would not be counted.
int f90_files() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".f90") ++n;
  return n;
}
// The index of the first line equal to `line` (lines.size() when none).
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  // The size is no valid index: a caller that goes on to use the result as a position must first
  // assert that it is below lines.size(), as the tests below do.
  return lines.size();
}

// Each call breaks one entry condition, and the pattern at the end lists the messages in the order
// of the calls. Swapping two calls therefore breaks the match even if both messages still come.
TEST(VqEntry, RefusedExportsWriteNothing) {
  run_layout_child("vq_refused", [] {
    no_vqcr();
    {
      // The block ends the first layout before the second one is built, so the beam without hits
      // does not remain beside the straight one.
      TracedLayout L;
      L.surface({.x = 100});
      L.beam(0, 0, 0, "b");
      export_vq({.file = "a"});  // before a trace: the beam's only segment is 0
    }
    TracedLayout L;
    Straight S(L);
    auto& s = TracedLayout::store();
    auto& t = lucetra::detail::trace_stores();
    s.bm = lucetra::alloc_bm(s.bm);  // beam 2, never traced
    // The count goes up to 2 by hand, so that beam 2 counts as defined. Without this, ib = 2 would
    // be refused like ib = 3, and the check for an untraced beam would not be reached.
    ++s.nb;
    // The two numbers refused here, 0 and 3, lie just outside the range 1 to 2 on either side.
    // Neither may become the current beam, so ib_ has to stay 0 after both.
    export_vq({.ib = 0, .file = "b"});
    EXPECT_EQ(t.ib_, 0);
    export_vq({.ib = 3, .file = "c"});
    EXPECT_EQ(t.ib_, 0);
    export_vq({.ib = 2, .file = "d"});
    EXPECT_EQ(t.ib_, 2);  // a defined beam stays the current one
    // Segment 4 is one past the last of the three. The message expected is the one about segments,
    // so this call, which names no beam, works on the traced beam 1 and not on beam 2 left current
    // above.
    export_vq({.rs1 = 4, .file = "e"});
    // A folder that does not exist makes the opening fail. The exporter must not create it, hence
    // the check on the folder besides the count of programs.
    export_vq({.file = "missing/folder/f"});
    EXPECT_EQ(f90_files(), 0);
    EXPECT_FALSE(fs::exists("missing"));
  }, 0,
  "ERROR in LQ_VQ.*LQ_TRACE must be called first!  LQ_VQ skipped.*"
  "There is no initial beam 0 !  LQ_VQ skipped.*There is no initial beam 3 !  LQ_VQ skipped.*"
  "Initial beam 2 not yet traced!  LQ_VQ skipped.*There are only 3 ray segments!  LQ_VQ skipped.*"
  "File \"missing/folder/f.f90\" cannot be opened for writing!  LQ_VQ skipped.");
}

// Limits outside the trace are not refused if the range still makes sense: 0 as the start means
// the first segment, and 1000 as the end is cut back to segment 3 with a warning.
TEST(VqEntry, SegmentRanges) {
  run_layout_child("vq_ranges", [] {
    no_vqcr();
    TracedLayout L;
    Straight S(L);
    export_vq({.file = "plain"});
    export_vq({.rs1 = 0, .file = "zero"});
    export_vq({.rs2 = 1000, .file = "long"});
    EXPECT_EQ(body("zero.f90"), body("plain.f90"));
    EXPECT_EQ(body("long.f90"), body("plain.f90"));
    // Only the number of lines is compared over the whole file, because the program statement
    // holds the file's name and so differs between the two.
    EXPECT_EQ(file_lines("long.f90").size(), file_lines("plain.f90").size());
    EXPECT_EQ(lucetra::detail::trace_stores().ib_, 1);
    // rs1 > rs2: an empty body; the grid size and the start field from segment rs1, whose
    // beam radius is 2 at its start.
    TracedLayout::store().rs(3).w1 = {2.0, 0.5};
    // An end before the start is accepted and gives a complete program with nothing in its beam
    // path, which must still pass the line checker.
    export_vq({.rs1 = 3, .rs2 = 2, .file = "empty"});
    EXPECT_TRUE(body("empty.f90").empty());
    const auto lines = file_lines("empty.f90");
    EXPECT_TRUE(has_line(lines, "    real           :: sg=2.E1          ! size of the grid"));
    EXPECT_TRUE(has_line(lines, "    call vq_gmode(psi(1),2.E0,0.E0,0,0,0.,0.,1.E0,1.E0,type='h')"));
    expect_valid("empty.f90");
  }, 0, "WARNING from LQ_VQ.*There are only 3 ray segments!\n");
}

// Names come either from the command line, as the program's name, the beam number and "_vq", or
// from the option file. Both ways end in the cut at 32 characters, which does not count the suffix
// ".f90".
TEST(VqEntry, FileAndProgramNames) {
  run_layout_child("vq_names", [] {
    no_vqcr();
    const char* argv[] = {"/home/x/tov6_zuzire"};
    // The folder part of the command is dropped: "/home/x/tov6_zuzire" with beam 1 gives
    // "tov6_zuzire_1_vq", and the program statement has the same name in capitals.
    qvutil::set_command_line(1, argv);
    TracedLayout L;
    Straight S(L);
    export_vq();
    ASSERT_TRUE(fs::exists("tov6_zuzire_1_vq.f90"));
    EXPECT_TRUE(has_line(file_lines("tov6_zuzire_1_vq.f90"), "    Program TOV6_ZUZIRE_1_VQ"));
    // The fields are the option passed, the file expected on disk and the name in the program
    // statement. The last two differ because a Fortran name allows fewer characters than a file
    // name.
    struct Case { std::string file, name, program; };
    // Leading blanks go, and ".f90" is taken off only at the very end and in lower case, so
    // "beam.F90" becomes "beam.F90.f90". For the program name, dots and dashes turn into
    // underscores, and a name not starting with a letter gets a P in front: "-dash" becomes
    // "_DASH" and then "P_DASH".
    const Case cases[] = {
        {"  beam.f90", "beam.f90", "BEAM"},
        {"beam.F90", "beam.F90.f90", "BEAM_F90"},
        {"beam.f90.old", "beam.f90.old.f90", "BEAM_F90_OLD"},
        {std::string(40, 'q'), std::string(32, 'q') + ".f90", std::string(32, 'Q')},
        {"-dash", "-dash.f90", "P_DASH"},
        {"a.b", "a.b.f90", "A_B"},
        {"9lives", "9lives.f90", "P9LIVES"},
    };
    for (const auto& c : cases) {
      export_vq({.file = c.file});
      // The assertion stops at a file that was not written, before its lines are read for the
      // program statement.
      ASSERT_TRUE(fs::exists(c.name)) << c.name;
      EXPECT_TRUE(has_line(file_lines(c.name), "    Program " + c.program)) << c.name;
    }
    // The default name loses its suffix to the cut at 32 characters.
    const char* long_argv[] = {"./abcdefghijklmnopqrstuvwxyz0123"};
    // The command name has 30 characters. With "_1" it reaches 32, so "_vq" falls away entirely
    // and the beam number is just kept.
    qvutil::set_command_line(1, long_argv);
    export_vq();
    EXPECT_TRUE(fs::exists("abcdefghijklmnopqrstuvwxyz0123_1.f90"));
    const char* short_argv[] = {"bin/abcdefghijklmnopqrstuvwxyz012345"};
    // Here the command name alone fills the 32 characters, so even the beam number is lost.
    // Exports of different beams would then get the same default file name.
    qvutil::set_command_line(1, short_argv);
    export_vq();
    EXPECT_TRUE(fs::exists("abcdefghijklmnopqrstuvwxyz012345.f90"));
  }, 0, "");
}

// Fixes the text of the frame line by line for the simplest trace. A change of wording, order or
// column in the frame shows up here first, while the other frame tests look at single lines.
TEST(VqFrame, WithoutCavityAndInterference) {
  run_layout_child("vq_frame_plain", [] {
    no_vqcr();
    TracedLayout L;
    Straight S(L);
    export_vq({.file = "p"});
    const auto lines = file_lines("p.f90");
    // The head runs from the empty first line to the start field, 27 lines in all. The loop line
    // in it ends in 31 blanks, which belong to the text compared. The grid size 5.E0 is ten times
    // the beam radius 5.E-1 in the last line.
    const std::vector<std::string> head(lines.begin(), lines.begin() + 27);
    const std::vector<std::string> want{
        "",
        "!  Generated by Lucetra version 0.92c",
        "",
        "    Program P",
        "",
        "    use qvutil               ! utility package",
        "    use qvplot               ! plot package",
        "    use vorquel             ! Vorquel package",
        "",
        "    character      :: fftw='e'         ! estimate plan for FFTW",
        "    character(2)   :: unit='mm'        ! unit of length",
        "    character(3)   :: prt='nwe'        ! control of VQ output",
        "    character(3)   :: ps_prt='nwe'     ! control of QVPLOT output",
        "    integer        :: nx=8             ! 2**nx grid points in x/y direction",
        "    integer        :: plot=1           ! switch plots on/off",
        "    integer        :: check=1          ! switch check of phase step on/off",
        "    real           :: sg=5.E0          ! size of the grid",
        "    real           :: lambda=1.064E-3  ! wavelength",
        "    type(surface)  :: surf             ! any surface",
        "    type(field)    :: psi(1)           ! regular EM fields",
        "",
        "    call vq_init(nx,sg,lambda,fftw,nx,sg,unit,plot,check=check,  &",
        "                 prt=prt,ps_prt=ps_prt)",
        "    do i=1,1" + std::string(31, ' '),
        "      call vq_setup(psi(i))",
        "    end do",
        "    call vq_gmode(psi(1),5.E-1,0.E0,0,0,0.,0.,1.E0,1.E0,type='h')",
    };
    EXPECT_EQ(head, want);
    const std::vector<std::string> tail(lines.end() - 35, lines.end());
    const std::vector<std::string> want_tail{
        "",
        "!  Plot all regular EM fields:",
        "    do i=1,1" + std::string(31, ' '),
        "      call vq_plot3d(psi(i),4,'Irradiance of field psi('//trim(i2c(i))//'), &",
        "                     & P\\,=\\,'//trim(r2c(vq_power(psi(i)),'s.2')))",
        "    end do",
        "",
        "    call vq_exit",
        "!-------------------------------------------------------",
        "    Contains",
        "!-------------------------------------------------------",
        "    Subroutine SU_SURF (type, c, r, t, n1, n2, dx, ti, as)",
        "",
        "!  Setup surface 'surf'",
        "",
        "    character(2)   :: type",
        "    real, optional :: c, r, t, n1, n2, dx, ti, as",
        "",
        "    surf%c=optreal(c)",
        "    surf%r=optreal(r,2.)",
        "    surf%t=optreal(t,2.)",
        "    surf%n1=optreal(n1,1.)",
        "    surf%n2=optreal(n2,1.)",
        "    surf%dx=optreal(dx)",
        "    surf%ti=optreal(ti)",
        "    surf%as=optreal(as)",
        "    call vq_setup(surf,type)",
        "",
        "    end subroutine SU_SURF",
        "!-------------------------------------------------------",
        "    end",
    };
    // Of the 35 lines taken, the last 31 are compared, as many as want_tail holds. The four before
    // them belong to what precedes the plot section and depend on the beam path.
    EXPECT_EQ(std::vector<std::string>(tail.end() - 31, tail.end()), want_tail);
    // Without a cavity or an interference these names must not occur anywhere, neither in a
    // declaration nor in a comment. A leftover declaration such as an array of size 0 would be
    // caught here.
    for (const auto& l : lines) {
      EXPECT_EQ(l.find("nrt"), std::string::npos) << l;
      EXPECT_EQ(l.find("irt"), std::string::npos) << l;
      EXPECT_EQ(l.find("pwc"), std::string::npos) << l;
      EXPECT_EQ(l.find("psi_x"), std::string::npos) << l;
    }
    // The real format stays in force after the export.
    EXPECT_EQ(std::string(qvutil::trim_right(qvutil::r2c(0.5))), "5.E-1");
    expect_valid("p.f90");
  }, 0, "");
}

// An interference needs auxiliary fields but no round-trip variables, so this frame lies between
// the plain one and the one with cavities. The lines are checked by their distance from the
// declaration of psi_x.
TEST(VqFrame, InterferenceOnly) {
  run_layout_child("vq_frame_inter", [] {
    no_vqcr();
    TracedLayout L;
    Interference I(L);
    export_vq({.nx = 9, .file = "i"});
    const auto lines = file_lines("i.f90");
    const std::size_t at = index_of(lines, "    type(field)    :: psi_x(2)         ! auxiliary EM fields");
    ASSERT_LT(at + 3, lines.size());
    EXPECT_EQ(lines[at - 1], "    type(field)    :: psi(2)           ! regular EM fields");
    EXPECT_EQ(lines[at + 1], "");
    // A second empty line stands here, where the frame without auxiliary fields has just one
    // before the call of vq_init.
    EXPECT_EQ(lines[at + 2], "");
    EXPECT_EQ(lines[at + 3], "    call vq_init(nx,sg,lambda,fftw,nx,sg,unit,plot,check=check,  &");
    // Eight lines on, the two lines of vq_init and the three of the loop over psi are passed. A
    // loop of its own then sets up the auxiliary fields, with psi_x(2) giving its upper limit 2.
    EXPECT_EQ(lines[at + 8], "    do i=1,2" + std::string(31, ' '));
    EXPECT_EQ(lines[at + 9], "      call vq_setup(psi_x(i))");
    EXPECT_TRUE(has_line(lines, "    integer        :: nx=9             ! 2**nx grid points in x/y direction"));
    expect_valid("i.f90");
  }, 0, "");
}

TEST(VqFrame, Cavities) {
  run_layout_child("vq_frame_cavity", [] {
    no_vqcr();
    TracedLayout L;
    // The finesse 10.2 gives 2 * 10.2 = 20.4 round trips, rounded up to the 21 expected below.
    TwoMirror T(L, 10.2);
    // The radius 1.5 stands at the second entry of a segment inside the cavity, so the search for
    // the largest one must look at both entries and beyond the first segment. Ten times 1.5 gives
    // sg=1.5E1.
    TracedLayout::store().rs(2).w1 = {0.5, 1.5};  // the largest beam radius exported
    export_vq({.file = "c"});
    auto lines = file_lines("c.f90");
    for (const char* l : {"    integer        :: nrt(1)           ! number of round trips in cavities",
                          "    integer        :: irt1             ! index of round trips",
                          "    real           :: sg=1.5E1         ! size of the grid",
                          "    real, allocatable   :: pwc(:,:,:)  ! power in cavities",
                          "    type(field)    :: psi_x(2)         ! auxiliary EM fields",
                          "    nrt(1)=21                          ! number of round trips in cavity 1",
                          "    allocate(pwc(2,maxval(nrt),1))     ! build-up of power in cavities",
                          "!  Plot all build-up of power in cavities:",
                          "    call ps_init",
                          "    call ps_frame(1,0.,0.,real(maxval(nrt)),1.2*maxval(pwc(2,:,:)))",
                          "    call ps_axis(1,ax='Xx',title='Number of round trips',glp=0)",
                          "    call ps_axis(1,ax='Yy',title='Power in cavities  [W]',glp=0)",
                          "      call ps_plot(1,nrt(i),pwc(1,:,i),pwc(2,:,i),ci=i)"})
      EXPECT_TRUE(has_line(lines, l)) << l;
    expect_valid("c.f90");
    // Twice 10.0 is exactly 20, and rounding up must leave it at 20. The grid size given in the
    // next call replaces the one derived from the beam radius.
    TracedLayout::store().ca(1).fin = 10.0;
    export_vq({.sg = 3, .file = "c10"}, Stores::used);
    lines = file_lines("c10.f90");
    EXPECT_TRUE(has_line(lines, "    nrt(1)=20                          ! number of round trips in cavity 1"));
    EXPECT_TRUE(has_line(lines, "    real           :: sg=3.E0          ! size of the grid"));
    // An unclosed cavity keeps the largest real as its finesse.
    TracedLayout::store().ca(1).fin = lucetra::huge;
    export_vq({.file = "open"}, Stores::used);
    EXPECT_TRUE(has_line(file_lines("open.f90"), "    nrt(1)=2147483647                  ! number of round trips in cavity 1"));
  }, 0, "");
}

// Two-digit cavity numbers widen names and indices. In the two declarations the trailing comment
// moves one column to the right, whereas in the assignments it keeps its column, since those lines
// are padded.
TEST(VqFrame, TenCavities) {
  run_layout_child("vq_frame_ten", [] {
    no_vqcr();
    // Ten cavities nested along a straight beam: cavity k starts at segment k.
    TracedLayout L;
    std::vector<int> sf;
    // Ten cavities in a row of starts need eleven surfaces, since the last one starts at surface
    // 10 and still has a surface behind it.
    for (int k = 1; k <= 11; ++k) {
      std::string label(1, 'S');
      label += std::to_string(k);
      sf.push_back(L.surface({.x = 10.0 * k, .ac = "t", .label = label, .T = 1}));
    }
    L.beam(0, 0, 0, "in");
    // Surfaces are numbered from 1 in the labels but stored from 0, hence k - 1. The hits come in
    // order along the beam, so segment k is the one that ends at surface k.
    for (int k = 1; k <= 11; ++k) L.hit({.sf = sf[static_cast<std::size_t>(k - 1)], .act = 't'});
    for (int k = 1; k <= 10; ++k) L.cavity(k);
    TracedLayout::store().ca(10).inc = 10;
    export_vq({.file = "ten"});
    const auto lines = file_lines("ten.f90");
    EXPECT_TRUE(has_line(lines, "    integer        :: nrt(10)           ! number of round trips in cavities"));
    EXPECT_TRUE(has_line(lines, "    integer        :: irt10             ! index of round trips"));
    EXPECT_TRUE(has_line(lines, "    nrt(10)=1                          ! number of round trips in cavity 10"));
    // Each open loop indents by two blanks: 4 at the outermost level and 9 * 2 for the loops
    // around it give 22. The statement then reaches past column 39, so its comment moves on by 8
    // to the next stop.
    EXPECT_TRUE(has_line(lines, "                      do irt10=1,nrt(10)       ! loop over cavity 10"));
    EXPECT_TRUE(has_line(lines, "    allocate(pwc(2,maxval(nrt),10))    ! build-up of power in cavities"));
    // The prefix leaves out the number, so it counts irt1 to irt10 alike: one loop index for each
    // cavity and none twice.
    EXPECT_EQ(count_starting(lines, "    integer        :: irt"), 10);
    expect_valid("ten.f90");
  }, 0, "");
}

// The round-trip count is ceiling(2 * finesse), and one at least: a finesse of 0 (a cavity
// not evaluated, or whose finesse is undefined) or below 0 (a round-trip gain) still lets
// the loop run once, and the raised count is told.
TEST(VqFrame, RoundTripCountOfOneAtLeast) {
  run_layout_child("vq_frame_round_trips", [] {
    no_vqcr();
    // The last field says whether the message about a raised count is expected. It is checked both
    // ways, so a message in an ordinary case fails as well.
    struct Case {
      const char* what;
      double finesse;
      const char* count;
      bool told;
    };
    // Worked through: 2 * -4.9 = -9.8 rounds up to -9 and is raised to 1, and 0 is raised too. But
    // 2 * 0.3 = 0.6 already rounds up to 1, so nothing is raised and nothing told, though the
    // count is the same.
    const std::vector<Case> cases{
        {"a round-trip gain", -4.9, "1", true},
        {"no finesse", 0.0, "1", true},
        {"a finesse below one half", 0.3, "1", false},
        {"an ordinary finesse", 10.2, "21", false},
    };
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Each case builds its own layout, because an export marks the interference of a cavity as
      // written and the next case would find it used up.
      TracedLayout L;
      TwoMirror T(L, c.finesse);
      const std::string stem = "count" + std::to_string(++n);
      const auto said = test_support::messages_of([&] { export_vq({.file = stem}); });
      std::string line = "    nrt(1)=" + std::string(c.count);
      // The assignment is padded to 39 characters, the column where its comment starts, so the
      // same expression fits both "1" and "21".
      line += std::string(39 - line.size(), ' ') + "! number of round trips in cavity 1";
      EXPECT_TRUE(has_line(file_lines(stem + ".f90"), line)) << line;
      EXPECT_EQ(said.others.find("Number of round trips in cavity #1 raised to 1!") != std::string::npos, c.told)
          << said.others;
    }
  }, 0, "");
}

// Only the cavities whose loops the program writes are declared, numbered from 1 in the
// program; the comments keep the layout's numbers.
TEST(VqFrame, CavitiesTheBeamDoesNotReach) {
  // Two numberings meet here: the program's arrays and indices count from 1 over the loops
  // written, while the comments use the layout's numbers. Mixing them up would index nrt or pwc
  // beyond the declared size.
  run_layout_child("vq_frame_unreached", [] {
    no_vqcr();
    TracedLayout L;
    Straight S(L);
    for (int k = 0; k < 10; ++k) L.cavity(1);
    auto& s = TracedLayout::store();
    // All ten cavities were made to start at segment 1. The first nine are now moved to segments
    // 101 to 109, which the beam with its three segments does not have.
    for (int k = 1; k <= 9; ++k) s.ca(k).irs = 100 + k;  // only cavity 10 starts on the beam
    // Twice 3.2 is 6.4, rounded up to the 7 expected for nrt(1).
    s.ca(10).fin = 3.2;
    export_vq({.file = "ten"});
    auto lines = file_lines("ten.f90");
    for (const char* l : {"    integer        :: nrt(1)           ! number of round trips in cavities",
                          "    integer        :: irt1             ! index of round trips",
                          "    nrt(1)=7                           ! number of round trips in cavity 10",
                          "    allocate(pwc(2,maxval(nrt),1))     ! build-up of power in cavities",
                          "    psi_x(1)=psi(1)            ! save field impinging on cav. 10 entrance surface",
                          "    do irt1=1,nrt(1)                   ! loop over cavity 10",
                          "      pwc(:,irt1,1)=(/real(irt1),vq_power(psi(1))/)    ! build up of power",
                          "    end do                             ! end loop over cavity 10",
                          "    do i=1,1                               "})
      EXPECT_TRUE(has_line(lines, l)) << l;
    EXPECT_EQ(count_starting(lines, "    integer        :: irt"), 1);
    expect_valid("ten.f90");
    // No cavity reached: no round trips, no build-up and no plot of it.
    s.ca(10).irs = 110;
    export_vq({.file = "none"});
    lines = file_lines("none.f90");
    for (const auto& l : lines) {
      EXPECT_EQ(l.find("nrt"), std::string::npos) << l;
      EXPECT_EQ(l.find("irt"), std::string::npos) << l;
      EXPECT_EQ(l.find("pwc"), std::string::npos) << l;
      EXPECT_EQ(l.find("build-up of power"), std::string::npos) << l;
    }
    expect_valid("none.f90");
  }, 0, "");
  // A range that begins at the inner one of two nested cavities declares that one alone,
  // as the program's cavity 1; a range that begins inside a cavity, past its entrance,
  // writes no loop and declares no cavity.
  run_layout_child("vq_frame_sub_range", [] {
    no_vqcr();
    {
      TracedLayout L;
      Nested N(L);
      // Starting at segment 2 passes over the entrance of the outer cavity. The inner cavity 2
      // becomes the program's first, so it uses nrt(1), irt1 and the slots from psi_x(1) on.
      export_vq({.rs1 = 2, .file = "inner"});
    }
    const auto lines = file_lines("inner.f90");
    for (const char* l : {"    integer        :: nrt(1)           ! number of round trips in cavities",
                          "    nrt(1)=1                           ! number of round trips in cavity 2",
                          "    do irt1=1,nrt(1)                   ! loop over cavity 2",
                          "    end do                             ! end loop over cavity 2"})
      EXPECT_TRUE(has_line(lines, l)) << l;
    EXPECT_EQ(count_starting(lines, "    integer        :: irt"), 1);
    EXPECT_EQ(count_starting(lines, "    psi_x(1)=psi(1)            ! save field impinging on cav. 1"), 0);
    expect_valid("inner.f90");
    TracedLayout L;
    TwoMirror T(L);
    // The cavity's entrance belongs to segment 1, so a start at segment 2 misses it. Without a
    // loop opened there, a declared round-trip count would have nothing to control.
    export_vq({.rs1 = 2, .file = "past"});
    for (const auto& l : file_lines("past.f90")) EXPECT_EQ(l.find("nrt"), std::string::npos) << l;
    expect_valid("past.f90");
  }, 0, "");
}

// Follows one cavity from entrance to exit. The impinging field is kept in psi_x(1) and the
// transmitted one in psi_x(2), and psi(1) is set up afresh as the field that circulates.
TEST(VqPath, TwoMirrorCavity) {
  run_layout_child("vq_two_mirror", [] {
    no_vqcr();
    TracedLayout L;
    TwoMirror T(L);
    export_vq({.file = "cav"});
    // Each pass starts at the entrance mirror: reflect, interfere with the entering field, note
    // the power, then travel to the far mirror and back. So when the loop ends, psi(1) stands
    // before the entrance mirror again and can be transmitted there and made to interfere with the
    // reflected impinging field.
    const std::vector<std::string> want{
        "    call vq_propagate(psi(1),1.E2)     ! propagate rs1: sf0 -> # IM",
        "    psi_x(1)=psi(1)            ! save field impinging on cav. 1 entrance surface",
        "    call su_surf('tf',0.E0,9.E-1,1.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # IM",
        "    call vq_transmit(psi(1),surf,'f',0.E0)     ! transmit rs1 through # IM",
        "    psi_x(2)=psi(1)            ! save field entering cavity 1",
        "    call vq_setup(psi(1),1.E0)         ! initialize field circulating in cav. 1",
        "    do irt1=1,nrt(1)                   ! loop over cavity 1",
        "      call su_surf('rf',0.E0,9.E-1,1.E-1,1.E0,  &",
        "                   1.E0,2.5E1,0.E0,0.E0)       ! setup # IM",
        "      call vq_reflect(psi(1),surf,'f',0.E0)    ! reflect rs3 at # IM",
        "      call vq_interfere(psi_x(2),psi(1),psi(1))        ! interference...",
        "                                               ! ...of rs3r with rs1t",
        "      pwc(:,irt1,1)=(/real(irt1),vq_power(psi(1))/)    ! build up of power",
        "      call vq_propagate(psi(1),1.E2)   ! propagate rs2: # IM -> # EM",
        "      call su_surf('rf',0.E0,1.E0,0.E0,1.E0,  &",
        "                   1.E0,2.5E1,0.E0,0.E0)       ! setup # EM",
        "      call vq_reflect(psi(1),surf,'f',0.E0)    ! reflect rs2 at # EM",
        "      call vq_propagate(psi(1),1.E2)   ! propagate rs3: # EM -> # IM",
        "    end do                             ! end loop over cavity 1",
        "    call su_surf('rf',0.E0,9.E-1,1.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # IM",
        "    call vq_reflect(psi_x(1),surf,'f',0.E0)    ! reflect rs1 at # IM",
        "    call su_surf('tf',0.E0,9.E-1,1.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # IM",
        "    call vq_transmit(psi(1),surf,'f',0.E0)     ! transmit rs3 through # IM",
        "    call vq_interfere(psi_x(1),psi(1),psi(1))  ! interference...",
        "                                               ! ...of rs1r with rs3t",
        "!",
        "!  Continue at # IM:",
        "    call vq_propagate(psi(1),1.118034E2)       ! propagate rs4: # IM -> # OUT",
    };
    EXPECT_EQ(body("cav.f90"), want);
    expect_valid("cav.f90");
    auto& s = TracedLayout::store();
    EXPECT_EQ(s.in(1).irs[1], 0);  // the interference is marked as written
    // The export sets inc back to 0 once it has closed the loop. The second export below leaves it
    // at 1, because it opens the cavity but does not come to the exit.
    EXPECT_EQ(s.inc, 0);
    EXPECT_EQ(s.rs(2).ip, 1);      // the segment after the cavity's start is its child
    // A second export finds the cavity's interference consumed, and an export that ends
    // inside the cavity does not reach its exit: their loops are closed at the end.
    export_vq({.file = "again"}, Stores::used);
    EXPECT_EQ(s.inc, 1);
    export_vq({.rs2 = 2, .file = "inside"});
    for (const char* name : {"again.f90", "inside.f90"}) {
      const auto b = body(name);
      // The two last lines are read from the end of the body, which needs at least two lines
      // there.
      ASSERT_GE(b.size(), 2u);
      // The number named is the last segment exported: 4 for the full range and 2 for the
      // shortened one. The "end do" after it keeps the program complete, as a loop left open would
      // not be valid Fortran.
      EXPECT_EQ(b[b.size() - 2], "    ! cavity 1 not closed by segment " + std::string(name[0] == 'a' ? "4" : "2"));
      EXPECT_EQ(b.back(), "    end do                             ! end loop over cavity 1");
      expect_valid(name);
    }
  }, 0, "");
}

// The entrance interference in the loop and the one at the exit carry matching mode letters, 'c'
// and 'd', and the same phase offset. The three exports change one setting at a time.
TEST(VqPath, CavityModes) {
  run_layout_child("vq_modes", [] {
    no_vqcr();
    TracedLayout L;
    TwoMirror T(L);
    auto& s = TracedLayout::store();
    s.ca(1).mct = 3;
    export_vq({.file = "mode"});
    auto c = codes(body("mode.f90"));
    EXPECT_TRUE(has_line(c, "      call vq_interfere(psi_x(2),psi(1),psi(1),'c')"));
    EXPECT_TRUE(has_line(c, "    call vq_interfere(psi_x(1),psi(1),psi(1),'d')"));
    // The export before set this entry to 0 to mark the interference as written. Putting back
    // segment 3 makes it pending again; otherwise the next export would not close the cavity.
    s.in(1).irs[1] = 3;
    // The detuning is a fraction of a full turn: 0.25 * 2 * pi = 1.570796, the offset expected in
    // both calls.
    s.ca(1).dtu = 0.25;
    export_vq({.file = "tuned"});
    c = codes(body("tuned.f90"));
    EXPECT_TRUE(has_line(c, "      call vq_interfere(psi_x(2),psi(1),psi(1),'c',phoff=1.570796E0)"));
    EXPECT_TRUE(has_line(c, "    call vq_interfere(psi_x(1),psi(1),psi(1),'d',phoff=1.570796E0)"));
    s.in(1).irs[1] = 3;
    // dtu is still 0.25 here, yet the expected call has neither letter nor offset. The detuning
    // thus has an effect only together with the mode that mct = 3 selects.
    s.ca(1).mct = 1;
    export_vq({.file = "one"});
    c = codes(body("one.f90"));
    EXPECT_TRUE(has_line(c, "    call vq_interfere(psi_x(1),psi(1),psi(1))"));
  }, 0, "");
}

TEST(VqPath, StraightBeam) {
  run_layout_child("vq_straight", [] {
    no_vqcr();
    TracedLayout L;
    Straight S(L);
    export_vq({.file = "s"});
    // The numbers after the type follow the argument order of SU_SURF: c, r, t, n1, n2, dx, ti,
    // as. The first surface thus has r = 0.01 and t = 0.99, and the beam goes through it; the
    // second has r = 1 and t = 0 and turns the beam back.
    const std::vector<std::string> want{
        "    call vq_propagate(psi(1),1.E2)",
        "    call su_surf('tf',0.E0,1.E-2,9.9E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0)",
        "    call vq_transmit(psi(1),surf,'f',0.E0)",
        "    call vq_propagate(psi(1),1.E2)",
        "    call su_surf('rf',0.E0,1.E0,0.E0,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0)",
        "    call vq_reflect(psi(1),surf,'f',0.E0)",
        "    call vq_propagate(psi(1),1.5E2)",
    };
    EXPECT_EQ(codes(body("s.f90")), want);
    expect_valid("s.f90");
  }, 0, "");
  // Checks which steps are too short to be written. Both gaps come to 0.009 mm, the first only
  // when the 0.004 of vp is added to the 0.005 between the surfaces.
  run_layout_child("vq_short", [] {
    no_vqcr();
    TracedLayout L;
    const int a = L.surface({.x = 100, .ac = "t", .label = "A", .T = 1});
    const int b = L.surface({.x = 100.005, .ac = "t", .label = "B", .T = 1, .vp = 0.004});
    const int c = L.surface({.x = 100.014, .ac = "t", .label = "C", .T = 1});
    L.beam(0, 0, 0, "in");
    L.hit({.sf = a});
    L.hit({.sf = b, .act = 't'});  // 5 micrometres and 4 of "v": 9 in all
    L.hit({.sf = c, .act = 't'});  // 9 micrometres
    L.hit({.sf = -2, .act = 't', .x = 5000.0, .y = 0.0});  // leaves the layout
    L.hit({.sf = c, .act = 't', .parent = 3, .x = 100.014, .y = 0.0});
    export_vq({.file = "short"});
    const auto c2 = codes(body("short.f90"));
    EXPECT_EQ(count_starting(c2, "    call vq_propagate("), 1) << "only the first segment is long enough";
    // Leaving out a propagation does not leave out the surface at its end: A, B and C are each set
    // up once, although only the way to A is written.
    EXPECT_EQ(count_starting(c2, "    call su_surf("), 3);
    // Segment 5 goes on from segment 3, not from the one that left the layout: a change of
    // branch, which ends there, since no split record lies at segment 3.
    EXPECT_EQ(c2.back(), "!  Continue at # C:");
    for (const auto& l : body("short.f90")) EXPECT_EQ(l.find("rs4"), std::string::npos) << l;
    expect_valid("short.f90");
  }, 0, "");
}

TEST(VqPath, Split) {
  run_layout_child("vq_split", [] {
    no_vqcr();
    TracedLayout L;
    Split S(L);
    export_vq({.file = "split"});
    // The copy to psi(2) must come before psi(1) is transmitted, because the transmission changes
    // psi(1) in place. The reflection of the copy waits until the first branch is finished, and
    // from there on the second branch uses psi(2) alone.
    const std::vector<std::string> want{
        "    call vq_propagate(psi(1),1.E2)     ! propagate rs1: sf0 -> # BS",
        "    psi(2)=psi(1)              ! save field split off at # BS",
        "    call su_surf('tf',0.E0,5.E-1,5.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # BS",
        "    call vq_transmit(psi(1),surf,'f',0.E0)     ! transmit rs1 through # BS",
        "    call vq_propagate(psi(1),1.E2)     ! propagate rs2: # BS -> # M1",
        "    call su_surf('rf',0.E0,1.E0,0.E0,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # M1",
        "    call vq_reflect(psi(1),surf,'f',0.E0)      ! reflect rs2 at # M1",
        "    call vq_propagate(psi(1),5.E1)     ! propagate rs3: # M1 -> # D1",
        "!",
        "!  Continue at # BS:",
        "    call su_surf('rf',0.E0,5.E-1,5.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # BS",
        "    call vq_reflect(psi(2),surf,'f',0.E0)      ! reflect rs1 at # BS",
        "    call vq_propagate(psi(2),1.E2)     ! propagate rs4: # BS -> # D2",
    };
    EXPECT_EQ(body("split.f90"), want);
    expect_valid("split.f90");
    // A change of branch whose parent is no split segment: only the two lines, then on.
    TracedLayout::store().sb(1).irs = 99;
    export_vq({.file = "nosplit"}, Stores::used);
    const auto c = body("nosplit.f90");
    const std::size_t at = index_of(c, "!  Continue at # BS:");
    ASSERT_LT(at + 1, c.size());
    EXPECT_EQ(c[at + 1], "    ! rs4: line left out, no regular field stands there");
    expect_valid("nosplit.f90");
  }, 0, "");
}

// Two beams meet at the second splitter and leave it as two new ones. Each output is the sum of
// one transmitted and one reflected field, so both inputs are needed twice.
TEST(VqPath, OrdinaryInterference) {
  run_layout_child("vq_inter", [] {
    no_vqcr();
    TracedLayout L;
    Interference I(L);
    L.split(5, 6);  // a split record continuing the second beam: no branch of its own
    export_vq({.file = "inter"});
    const auto b = body("inter.f90");
    const std::size_t at = index_of(b, "    call vq_propagate(psi(2),1.E2)     ! propagate rs5: # M2 -> # BS2");
    // Both inputs are saved first, since transmitting psi(1) and reflecting psi(2) change them in
    // place. The first output goes to psi(1); the second is then made from the copies with the two
    // actions exchanged and goes to psi(2). Saving after the first surface step would mix the two
    // outputs.
    const std::vector<std::string> want{
        "    call vq_propagate(psi(2),1.E2)     ! propagate rs5: # M2 -> # BS2",
        "    psi_x(1)=psi(1)            ! save first field interfering at # BS2",
        "    psi_x(2)=psi(2)            ! save second field interfering at # BS2",
        "    call su_surf('tf',0.E0,5.E-1,5.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # BS2",
        "    call vq_transmit(psi(1),surf,'f',0.E0)     ! transmit rs3 through # BS2",
        "    call su_surf('rf',0.E0,5.E-1,5.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # BS2",
        "    call vq_reflect(psi(2),surf,'f',0.E0)      ! reflect rs5 at # BS2",
        "    call vq_interfere(psi(1),psi(2),psi(1))    ! interference...",
        "                                               ! ...of rs3t with rs5r",
        "    call su_surf('rf',0.E0,5.E-1,5.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # BS2",
        "    call vq_reflect(psi_x(1),surf,'f',0.E0)    ! reflect rs3 at # BS2",
        "    call su_surf('tf',0.E0,5.E-1,5.E-1,1.E0,  &",
        "                 1.E0,2.5E1,0.E0,0.E0) ! setup # BS2",
        "    call vq_transmit(psi_x(2),surf,'f',0.E0)   ! transmit rs5 through # BS2",
        "    call vq_interfere(psi_x(1),psi_x(2),psi(2))        ! interference...",
        "                                               ! ...of rs3r with rs5t",
        "    call vq_propagate(psi(1),1.E2)     ! propagate rs6: # BS2 -> # D",
    };
    // The comparison starts at the last step before the splitter. If that line is not found, the
    // index equals the size and the assertion ends the test.
    ASSERT_LT(at, b.size());
    EXPECT_EQ(std::vector<std::string>(b.begin() + static_cast<long>(at), b.end()), want);
    auto& s = TracedLayout::store();
    EXPECT_EQ(s.in(1).irs[1], 0);
    EXPECT_EQ(s.in(2).irs[1], 0);
    EXPECT_EQ(s.sb(2).irn, 0);  // cleared by the pre-scan
    EXPECT_EQ(s.npin, 2);
    // The additional split record must not lead to a third regular field; two are enough, because
    // the interference writes its outputs back into psi(1) and psi(2).
    EXPECT_TRUE(has_line(file_lines("inter.f90"), "    type(field)    :: psi(2)           ! regular EM fields"));
    expect_valid("inter.f90");
    // A second export finds the interference consumed.
    export_vq({.file = "again"});
    // With the interferences used up, their auxiliary fields must go from the declarations too, so
    // the whole file is searched and not just the body.
    for (const auto& l : file_lines("again.f90")) {
      EXPECT_EQ(l.find("interfer"), std::string::npos) << l;
      EXPECT_EQ(l.find("psi_x("), std::string::npos) << l;
    }
    EXPECT_TRUE(has_line(codes(body("again.f90")), "!  Continue at # BS2:"));
    expect_valid("again.f90");
  }, 0, "");
  run_layout_child("vq_inter_last", [] {
    no_vqcr();
    TracedLayout L;
    // With false, just one output of the splitter is followed. A single interference is then
    // written, and its result in psi(1) is propagated as the last step.
    Interference I(L, false);
    export_vq({.file = "last"});
    const auto c = codes(body("last.f90"));
    EXPECT_TRUE(has_line(c, "    call vq_interfere(psi(1),psi(2),psi(1))"));
    EXPECT_EQ(count_starting(c, "    call vq_interfere("), 1);
    EXPECT_EQ(c.back(), "    call vq_propagate(psi(1),1.E2)");  // psi(1) goes on
    expect_valid("last.f90");
  }, 0, "");
}

// An inner loop must be closed before the outer one and must not touch the fields the outer one
// still needs at its exit.
TEST(VqPath, NestedCavities) {
  run_layout_child("vq_nested", [] {
    no_vqcr();
    TracedLayout L;
    Nested N(L);
    export_vq({.file = "nested"});
    const auto c = codes(body("nested.f90"));
    const std::vector<std::string> loops{"    do irt1=1,nrt(1)", "      do irt2=1,nrt(2)", "      end do", "    end do"};
    std::vector<std::string> got;
    // The filter keeps only loop starts and ends, in order and with their indentation. The
    // expected list thus shows both the nesting and the two blanks added for each level.
    for (const auto& l : c)
      if (l.find("do irt") != std::string::npos || l.find("end do") != std::string::npos) got.push_back(l);
    EXPECT_EQ(got, loops);
    EXPECT_TRUE(has_line(c, "      psi_x(3)=psi(1)"));  // cavity 2's own slots
    EXPECT_TRUE(has_line(c, "      psi_x(4)=psi(1)"));
    EXPECT_TRUE(has_line(c, "      call vq_interfere(psi_x(3),psi(1),psi(1))"));
    // After the inner exit the outer cavity's impinging field is in its own slot still.
    EXPECT_TRUE(has_line(c, "    call vq_reflect(psi_x(1),surf,'f',0.E0)"));
    EXPECT_TRUE(has_line(c, "    call vq_interfere(psi_x(1),psi(1),psi(1))"));
    // Each of the two open cavities holds two slots, one for the impinging and one for the
    // entering field, so four auxiliary fields are needed at once.
    EXPECT_TRUE(has_line(file_lines("nested.f90"), "    type(field)    :: psi_x(4)         ! auxiliary EM fields"));
    expect_valid("nested.f90");
  }, 0, "");
}

// The slots of psi_x are handed out while a cavity or an interference is open and are free again
// afterwards. The two runs show reuse after a closed cavity, and separate slots inside an open
// one.
TEST(VqPath, TwoCavitiesInARowAndAnInterferenceInsideALoop) {
  run_layout_child("vq_row", [] {
    no_vqcr();
    TracedLayout L;
    TwoInARow R(L);
    export_vq({.file = "row"});
    const auto c = codes(body("row.f90"));
    // The second cavity finds both slots of the first free again.
    EXPECT_TRUE(has_line(c, "      call vq_interfere(psi_x(2),psi(1),psi(1))"));
    // Both exits use psi_x(1), once for each cavity. A count of 1 would mean that the second
    // cavity took other slots or was not closed.
    EXPECT_EQ(count_starting(c, "    call vq_interfere(psi_x(1),psi(1),psi(1))"), 2);
    EXPECT_TRUE(has_line(c, "    do irt2=1,nrt(2)"));
    for (const auto& l : c) EXPECT_EQ(l.find("left out"), std::string::npos) << l;
    expect_valid("row.f90");
  }, 0, "");
  run_layout_child("vq_inside", [] {
    no_vqcr();
    TracedLayout L;
    InsideLoop I(L);
    export_vq({.file = "inside"});
    const auto c = codes(body("inside.f90"));
    // The loop around it still holds slots 1 and 2, which are needed in the next pass and at the
    // exit. The interference saving its inputs there would destroy them.
    EXPECT_TRUE(has_line(c, "      psi_x(3)=psi(1)"));  // the interference takes slots of its own
    EXPECT_TRUE(has_line(c, "      psi_x(4)=psi(2)"));
    EXPECT_TRUE(has_line(c, "      call vq_interfere(psi(1),psi(2),psi(1))"));
    // Row E2 names the field that row C1 saved.
    EXPECT_TRUE(has_line(c, "    call vq_reflect(psi_x(1),surf,'f',0.E0)"));
    EXPECT_TRUE(has_line(c, "    call vq_interfere(psi_x(1),psi(1),psi(1))"));
    expect_valid("inside.f90");
  }, 0, "");
}

// If a lookup fails, the exporter writes a comment in place of the step and goes on, so the
// program stays readable by the line checker and tells what was left out.
TEST(VqPath, FailedLookupsBecomeComments) {
  run_layout_child("vq_lookups", [] {
    no_vqcr();
    TracedLayout L;
    TwoMirror T(L);
    auto& s = TracedLayout::store();
    // The record is looked up by the segment where the cavity starts, which is 1. With 2 entered
    // here nothing matches, and the line that would interfere at the entrance is replaced by a
    // comment.
    s.in(1).irs[0] = 2;  // no pending interference registered at the cavity's start
    export_vq({.file = "lost"}, Stores::used);
    const auto c = body("lost.f90");
    EXPECT_TRUE(has_line(c, "      ! rs1: line left out, no pending interference at the entrance of cavity 1"));
    expect_valid("lost.f90");
    // After a cavity exit without a change of branch the next field index lies past the array.
    s.in(1).irs = {1, 3};
    // With segment 3 as its parent, segment 4 simply follows the one before it, so no change of
    // branch is seen after the exit. The field index then moves on to 2 while only psi(1) is
    // declared, and the step must be left out.
    s.rs(4).ip = 3;
    export_vq({.file = "past"}, Stores::used);
    const auto p = body("past.f90");
    EXPECT_EQ(p.back(), "    ! rs4: line left out, regular field 2 beyond 1");
    expect_valid("past.f90");
  }, 0, "");
}

// The switch has three effects here: 0 disables the plot lines, 1 keeps them active, and 2 or more
// also calls vqcr on the finished file. The log written by the fake vqcr shows whether and how it
// was called.
TEST(VqPlot, PlotSwitchAndRun) {
  run_layout_child("vq_plot0", [] {
    fake_vqcr();
    TracedLayout L;
    TwoMirror T(L);
    export_vq({.plot = 0, .file = "p0"});
    EXPECT_FALSE(fs::exists("vqcr.log"));
    const auto lines = file_lines("p0.f90");
    for (const char* l : {"!P  real, allocatable   :: pwc(:,:,:)  ! power in cavities",
                          "!P  allocate(pwc(2,maxval(nrt),1))     ! build-up of power in cavities",
                          "!P    pwc(:,irt1,1)=(/real(irt1),vq_power(psi(1))/)    ! build up of power",
                          "!P  call ps_init", "!P  end do", "!  Plot all regular EM fields:",
                          "    integer        :: plot=0           ! switch plots on/off"})
      EXPECT_TRUE(has_line(lines, l)) << l;
    // The lines between the plot heading and the final call are checked one by one. The bound i +
    // 1 < to leaves out the empty line just before vq_exit, which carries no mark.
    const std::size_t from = index_of(lines, "!  Plot all regular EM fields:");
    const std::size_t to = index_of(lines, "    call vq_exit");
    for (std::size_t i = from + 1; i + 1 < to; ++i)
      if (lines[i].rfind("!  ", 0) != 0) {
        // The mark "!P" takes the place of the first two blanks, so the line becomes a Fortran
        // comment while its columns stay as they were.
        EXPECT_EQ(lines[i].substr(0, 2), "!P") << lines[i];
      }
    expect_valid("p0.f90");
    // The export before has used up the interference, so it is made pending again; the same is
    // done before the third export.
    TracedLayout::store().in(1).irs[1] = 3;
    export_vq({.file = "p1"});
    EXPECT_FALSE(fs::exists("vqcr.log"));
    EXPECT_TRUE(has_line(file_lines("p1.f90"), "    call ps_init"));
    TracedLayout::store().in(1).irs[1] = 3;
    export_vq({.plot = 2, .file = "-p2"});
    // The name begins with a dash and is passed as "./-p2.f90", so that it cannot be taken for an
    // option. The word "exists" in the log shows that the program was already on disk when vqcr
    // was called.
    EXPECT_EQ(read_file("vqcr.log"), "call\n./-p2.f90\nexists\n");
    EXPECT_TRUE(has_line(file_lines("-p2.f90"), "    integer        :: plot=2           ! switch plots on/off"));
  }, 0, "");
  run_layout_child("vq_status", [] {
    // The fake vqcr ends with status 7. The empty pattern at the end of this run requires that the
    // exporter says nothing about it, and the log shows that the call was made.
    fake_vqcr(7);
    TracedLayout L;
    Straight S(L);
    export_vq({.plot = 2, .file = "st"});
    // An ordinary name is passed as it is; the "./" is put in front only where the name needs it.
    EXPECT_EQ(read_file("vqcr.log"), "call\nst.f90\nexists\n");
  }, 0, "^$");
  run_layout_child("vq_novqcr", [] {
    no_vqcr();
    TracedLayout L;
    Straight S(L);
    // Without a vqcr to call, the export still succeeds: the warning concerns the run alone, and
    // the program written before it stays on disk.
    export_vq({.plot = 3, .file = "kept"});
    EXPECT_TRUE(fs::exists("kept.f90"));
  }, 0, "WARNING from LQ_VQ.*No path to Vorquel executable 'vqcr'!");
}

}  // namespace
