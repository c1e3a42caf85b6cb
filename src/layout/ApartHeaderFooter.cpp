// Page header and footer separation, the first layout pass of stage 2.
//
// HFApartor marks the header and footer regions in the XOD; when it found
// any, an LN_HEADER (rectangle of the accepted header regions) and then an
// LN_FOOTER are appended under the SLD root, XHFTansmitter copies the
// marked regions with their lines and characters under them, and the
// marked regions leave the XOD so that no later pass sees them.
#include "layout/HFApartor.h"
#include "layout/XHFTansmitter.h"
#include "layout/Xod2Sld.h"
#include "tree/PassForm.h"

bool Xod2Sld::ApartHeaderFooter(XTree* xod, LTree* sld) {
  HFApartor apartor;
  apartor.literalForms = literalForms;
  if (!apartor.Execute(xod, static_cast<uint16_t>(options & 1u))) {
    errorCode = 2;
    return false;
  }
  if (apartor.hfFound == 0) return true;

  // The header and the footer go to the end of the root, by its child
  // appended last unless the literal form walks the root's children.
  const bool walkRoot = ds::UseLiteral(literalForms, ds::kLiteralCharAppend);
  uint16_t rootLast = ds::kNoNode;
  uint16_t headerId = ds::kNoNode;
  uint16_t footerId = ds::kNoNode;
  if ((apartor.hfFound & 1) != 0) {
    LNODE header;
    header.setKind(LN_HEADER);
    header.setRect(apartor.GetHBound());
    headerId = walkRoot ? sld->AddLastBelow(header, 0) : sld->AddLastBelowAfter(header, 0, &rootLast);
    if (headerId == ds::kNoNode) {
      errorCode = 2;
      return false;
    }
  }
  if ((apartor.hfFound & 2) != 0) {
    LNODE footer;
    footer.setKind(LN_FOOTER);
    footer.setRect(apartor.GetFBound());
    footerId = walkRoot ? sld->AddLastBelow(footer, 0) : sld->AddLastBelowAfter(footer, 0, &rootLast);
    if (footerId == ds::kNoNode) {
      errorCode = 2;
      return false;
    }
  }

  XHFTansmitter transmitter;
  transmitter.literalForms = literalForms;
  if (!transmitter.Execute(xod, sld, headerId, footerId)) {
    errorCode = 2;
    return false;
  }

  uint16_t c = xod->GetFirstChildId(0);
  while (xod->IsLive(c)) {
    const uint16_t next = xod->GetNextId(c);
    const uint8_t mark = xod->GetAt(c).regionMark();
    if (mark == HF_MARK_HEADER || mark == HF_MARK_FOOTER) xod->_RemoveAt(c);
    c = next;
  }
  return true;
}
