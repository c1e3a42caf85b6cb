// ArticleCandidates: the titles and column sets at the root for article
// growth, so that a title is scored only against the sets it can fit and
// each set's article takes its titles without a pass over the root.
//
// Choosing. A title goes to the set of greatest score above 0 whose check
// passes, the earliest in sibling order among equal scores: the pass over
// the sets checks a set only when its score beats the best passing one so
// far, so the set it keeps last is exactly that one, and because the
// check is pure (it reads kinds and rectangles, never titleColumnSet) the
// sets may be checked in any order: best score first here, so that the
// first passing set is the answer. A score above 0 needs every factor
// above 0, which for coordinates well inside the 32-bit range (no step of
// the score wraps) puts the title's centre inside the set's reach: across
// from its left edge less a quarter width to its right edge plus a
// quarter width, down from its top less half its height to its bottom.
// Those reaches sit in a CoverGrid (the sets of a page overlap in depth,
// so a query reads the one cell of the centre); sets with far coordinates
// or inverted rectangles, and titles with far coordinates, are scored in
// full.
//
// Scoring. For the other titles and sets every score is the product of an
// across part that reads only the set's left and right edges and a down
// part that reads only its top and bottom, and no product wraps
// (GrowArticle.h); the down part is at most 100 for horizontal titles and
// 1000000 for vertical ones. The sets are stored sorted by their sides,
// so the sets of a cell that share both sides (the columns of one page
// line up) form a run whose across part and horizontal reach are taken
// once. The runs of the greatest across part are kept and scored first;
// a run whose across part times the cap of the down part is below the
// best score so far holds no set that scores as much, and is passed over,
// so the other runs (their across parts noted in cell order) are gone
// over again only when the greatest across part among them can still
// reach the best. A run's sets come in sibling order, so its scan ends
// once the best so far scores as much as the run's cap. What the across
// parts read of a set's sides is worked out once per set (for a page's
// one title, once per set of its cell).
// The across part of a set falls off with the distance d of the title's
// centre x from the set's peaks: for horizontal titles it is at most
// 1000000 x (b - d) / b, d from the set's middle and b the distance from
// the middle to its right edge, so at most 1000000 x (B - d) / B, B the
// greatest such b of the cell; for vertical ones at most
// 100 x (q + 2 - d) / q, d from the nearest of the set's three peaks (its
// left edge, middle and right edge) and q its quarter width, so at most
// 100 x (Q + 2 - d) / Q once d is 2 or more, Q the greatest quarter width
// of the cell. The peaks of a cell's runs are listed once per direction,
// sorted by place, and read outward from the centre, nearest first, only
// until that bound falls below what can still matter: for the greatest
// across part, the greatest part met below it (the runs not read change
// neither); for the other runs, the best score so far. A cell of few
// sets is read whole.
// That gives the first set handed out; each later ask searches the same
// way among the sets that come after the last one handed out, and a title
// that asks more than a few times has every set it can fit scored and
// ordered once (a heap) instead. A set scored in full is first held
// against the centres y where its down part can be above 0 (two
// comparisons), so that a title far from most sets scores only the few it
// lies across from in depth.
//
// Building. The walk over the sets moves into each set's article the root
// titles whose titleColumnSet names it, in root order. Titles only ever
// leave the root, each into the article of the set it names, and the walk
// meets each set once, so the titles for a set are those of the root list
// made before choosing that name it, in their root order.
#ifndef DOCSTRUCT_LAYOUT_ARTICLECANDIDATES_H_
#define DOCSTRUCT_LAYOUT_ARTICLECANDIDATES_H_

#include <cstdint>

#include "layout/CornerGrid.h"
#include "layout/GrowArticle.h"
#include "layout/SLD.h"

class ArticleCandidates {
 public:
  struct Title {
    QP_RECT_T rect;
    uint16_t id;
    uint16_t kind;
    uint16_t columnSet;  // titleColumnSet: as found, then as chosen
    bool far;            // scored against every set
    int32_t centreX;     // TitleCentreX
    int32_t centreY;     // TitleCentreY
  };
  struct Set {
    QP_RECT_T rect;
    int32_t rank;  // position among the root's sets
    uint16_t id;
  };
  // A set that scores above 0 for the title being chosen.
  struct Scored {
    int32_t score;
    int32_t set;  // index into the sets
  };

  ArticleCandidates() = default;
  ArticleCandidates(const ArticleCandidates&) = delete;
  ArticleCandidates& operator=(const ArticleCandidates&) = delete;
  ~ArticleCandidates() { Release(); }

  // Lists the root's titles and sets and places the sets' reaches. False
  // when storage cannot be had (nothing is listed then).
  bool Build(const LTree* sld);

  int32_t TitleCount() const { return titleCount_; }
  Title& TitleAt(int32_t i) { return titles_[i]; }
  const Title& TitleAt(int32_t i) const { return titles_[i]; }
  const Set& SetAt(int32_t i) const { return sets_[i]; }

  // Scores title i against the sets whose reach holds its centre, as far
  // as needed to know the best. NextBest then hands the sets that score
  // above 0 out one by one, best score first and the earlier set first
  // among equal scores.
  void Score(int32_t title);
  // The index of the next set of the title last scored, or -1 when none
  // is left.
  int32_t NextBest();

  // After choosing: orders the titles by the set they name (root order
  // within one set).
  void GroupBySet();
  // The titles naming `set` after GroupBySet, as indexes into the titles:
  // [*first, *end).
  void TitlesOf(uint16_t set, int32_t* first, int32_t* end) const;
  int32_t GroupedTitle(int32_t k) const { return byName_[k]; }

 private:
  // A run of sets of one cell with the same sides, and their across part.
  struct Run {
    int32_t across;
    int32_t first, end;  // listings of the cell
  };
  void Release();
  // The best of the sets that come after the last one handed out (into
  // best_, with set -1 when none is left).
  void Search();
  // The across part of the run at listing k of the cell for title t
  // (centre x cx), 0 when the centre does not lie across from its reach.
  int32_t AcrossOf(const Title& t, int32_t k, int64_t cx) const;
  // Lists the peaks of the runs of `cell` for titles of one direction;
  // false without storage.
  bool ListPeaks(int64_t cell, bool horizontal);
  // Calls note(k) for the first listing k of every run of the cell whose
  // peak lies nearer to cx than the first one at which ends(bound) holds,
  // bound the greatest across part the runs with a peak that far or
  // farther can have; each run once.
  template <typename Ends, typename Note>
  void ReadNearest(int64_t cell, bool horizontal, int64_t cx, Ends&& ends, Note&& note);
  // Notes a run's across part among the greatest ones so far.
  void NoteAcross(int32_t across, int32_t k);
  // Considers the sets of the run whose reach holds the centre (each
  // scores at most its across part times downCap).
  void SearchRun(const Run& run, int64_t downCap);
  // Lists the sets the title can fit with their whole scores and orders
  // them (a heap), less the givenCount_ handed out.
  void ScoreAll();
  // Lists `set` with its whole score when that is above 0.
  void Add(int32_t set);
  // The whole score of the title last scored against `set`, taken only
  // where its down part can be above 0 (0 elsewhere).
  int32_t ScoreOf(int32_t set) const;
  // Whether title t's centre lies where its down part against `set` can
  // be above 0 (for the sets scored in full: those far, or every set when
  // some title is far).
  bool MayScore(const Title& t, int32_t set) const {
    const DownReach& reach = t.kind == LN_HTITLE ? downs_[set].h : downs_[set].v;
    return t.centreY > reach.after && t.centreY < reach.before;
  }
  // Keeps (score, set) when it comes after the last set handed out and
  // before the best so far.
  void Consider(int32_t score, int32_t set);

  Title* titles_ = nullptr;
  int32_t titleCount_ = 0;
  Set* sets_ = nullptr;
  int32_t setCount_ = 0;
  // Per set: where the down parts of horizontal and vertical titles can
  // be above 0.
  struct Downs {
    DownReach h, v;
  };
  Downs* downs_ = nullptr;
  int32_t* farSets_ = nullptr;  // sets scored for every title
  int32_t farCount_ = 0;
  int32_t* gridSet_ = nullptr;        // grid box i: index of its set, by sides
  AcrossSides* gridSides_ = nullptr;  // grid box i: its set's TitleAcrossSides
  bool sidesKept_ = false;            // gridSides_ filled at Build (more than one title)
  CoverGrid reaches_;
  Run* runs_ = nullptr;            // room for every grid set
  int32_t* cellAcross_ = nullptr;  // the across part of each run of the cell, in cell order
  bool acrossNoted_ = false;       // cellAcross_ holds the centre's cell, else peakCell_ is it
  int64_t peakCell_ = -1;
  // A peak of a run's across part: its place and the run's first listing.
  struct Peak {
    int32_t at;
    int32_t k;
  };
  // The peaks of the runs of each cell for titles of one direction.
  struct PeakList {
    Peak* peaks = nullptr;     // cell c's from (peaks per run) x CellFirst(c), by place
    int32_t* count = nullptr;  // per cell, -1 until listed
    int32_t* reach = nullptr;  // per cell: B or Q
  };
  PeakList across_[2];         // vertical, horizontal titles
  int32_t* seen_ = nullptr;    // per grid box: the reading that last met its run
  int32_t reading_ = 0;        // the number of the current reading
  bool peaksRefused_ = false;  // their storage could not be had
  // The title last scored: its runs of the greatest across part most_,
  // the sets handed out (the last one given_), the best of a search.
  int32_t title_ = 0;
  int32_t runCount_ = 0;
  int32_t most_ = 0;
  int32_t nextMost_ = 0;                 // the greatest across part of the runs not kept (0: none)
  int32_t cellFirst_ = 0, cellEnd_ = 0;  // the listings of the centre's cell
  int32_t givenCount_ = 0;
  Scored given_{0, -1};
  Scored best_{0, -1};
  bool listed_ = false;        // handing out from the heap
  Scored* scored_ = nullptr;   // room for every set
  int32_t scoredCount_ = 0;    // when listed_: the heap of the sets not yet handed out
  int32_t* byName_ = nullptr;  // title indexes by columnSet, then root order
};

#endif  // DOCSTRUCT_LAYOUT_ARTICLECANDIDATES_H_
