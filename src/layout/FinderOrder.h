// FinderOrder: the answers of the order-mode finders of the merge passes
// (TBfinder with mark 1 in column merge, CColumnFinder in column-set
// merge) from one list made by one walk, instead of a walk of the whole
// tree per answer.
//
// An order-mode finder returns, among the candidates its walk reaches, the
// one with the least order value (orderKey of text blocks and titles,
// regionIndex of pictures and tables, columnIndex of columns), the first
// met in the walk among equal values. Between two answers the merge passes
// change the tree only by appending columns (sets) at the root, which the
// finder never enters, and by moving candidates under them, out of its
// reach; the candidates left keep their places, their walk order and their
// values. So the answers are the candidates of one walk sorted by value and
// walk order, less those that have since left the parent they had.
//
// Each answer is checked: a candidate still under its parent whose kind,
// mark, region state or order value differ from those listed (the tree
// changed in some other way) turns the list off, and that query and every
// later one run the finder's walk.
#ifndef DOCSTRUCT_LAYOUT_FINDERORDER_H_
#define DOCSTRUCT_LAYOUT_FINDERORDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/CSimpleArray.h"
#include "tree/JTreeClient.h"

class FinderOrder : JTreeClient {
 public:
  enum class Finder : uint8_t {
    kBlocks,   // TBfinder by order: titles, text blocks, pictures, tables
    kColumns,  // CColumnFinder by order: columns of both directions
  };

  explicit FinderOrder(Finder which) : finder(which) {}
  FinderOrder(const FinderOrder&) = delete;
  FinderOrder& operator=(const FinderOrder&) = delete;

  // Lists the candidates of the finder on `sld` as it stands (`wantedMark`
  // is TBfinder's; kColumns ignores it). False when storage cannot be had:
  // every Next then runs the finder's walk.
  bool Collect(LTree* sld, uint16_t wantedMark);

  // The finder's answer by order on the tree as it stands, or kNoNode.
  uint16_t Next();

  // True while answers come from the list.
  bool Listed() const { return listed; }

  int32_t OnEnterNode(uint16_t id) override;

 private:
  struct Entry {
    int32_t value;  // order value
    int32_t order;  // walk order
    uint16_t id;
    uint16_t parent;
    uint16_t kind;
    uint16_t state;  // mark (blocks, titles) or regionState (pictures, tables)
  };

  // The order value and state of `n` when it is one of the finder's
  // candidate kinds with a qualifying state; false otherwise.
  bool Candidate(const LNODE& n, int32_t* value, uint16_t* state) const;
  uint16_t Walk();

  Finder finder;
  LTree* tree = nullptr;
  uint16_t mark = 1;
  bool listed = false;
  bool failed = false;  // an Add failed while collecting
  int32_t cursor = 0;
  CSimpleArray<Entry> entries{1024, 64};
};

#endif  // DOCSTRUCT_LAYOUT_FINDERORDER_H_
