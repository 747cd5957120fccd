/*
 * Lays the gallery's items out in table pages and writes each page file. TPagesWriter keeps one
 * running cell number, next_, across all pages and rows, so each item lands in the next cell and
 * cells beyond the items get "&nbsp;". ItemCell also writes each item's link page. Produced files
 * and failures collect in result_, which Run returns.
 */
#include "core/gallery/gallery_pages.h"

#include <algorithm>

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/gallery/gallery_cell.h"
#include "core/gallery/gallery_page.h"
#include "core/gallery/link_page.h"

namespace pictaro {
namespace {

class TPagesWriter {
 public:
  TPagesWriter(const GallerySettings& s, const std::vector<TGalleryItem>& items, TPagePlan plan,
               const std::string& outFolder)
      : s_(s), items_(items), plan_(plan), out_(outFolder), cols_(std::max(1, s.TableCols)),
        rows_(std::max(1, s.TableRows)) {}

  TPagesResult Run();

 private:
  // Without a stop this is always true and the layout runs to plan_.Count; after a stop, cells end
  // with the last item.
  bool MoreCells() const { return !(plan_.Stopped && next_ >= static_cast<int>(items_.size())); }
  void WritePage(int n, int pages);
  void WriteRow(TGalleryPageBuilder& page, int perRow, const std::string& pageName);
  std::string ItemCell(const TGalleryItem& item, const std::string& pageName);

  const GallerySettings& s_;
  const std::vector<TGalleryItem>& items_;
  TPagePlan plan_;
  std::string out_;
  int cols_;
  int rows_;
  int next_ = 0;  // the running cell number
  TPagesResult result_;
};

TPagesResult TPagesWriter::Run() {
  if (plan_.Count <= 0) return {};
  const int cells = cols_ * rows_;
  // Rounds up: 10 images in 3 by 2 tables give 2 pages.
  const int pages = (plan_.Count + cells - 1) / cells;
  // After a stop the loop can end before `pages`, while the navigation links still count all of
  // them.
  for (int n = 1; n <= pages && MoreCells(); ++n) WritePage(n, pages);
  return std::move(result_);
}

void TPagesWriter::WritePage(int n, int pages) {
  const std::string name = PageFileName(s_, n, pages);
  // With fewer images than columns, rows are only as wide as the count: 2 images and 4 columns
  // give rows of 2 cells.
  const int perRow = std::min(cols_, plan_.Count);
  TGalleryPageBuilder page(s_, n, pages);
  // Rows stop once the cells reach the count; a row already begun is still filled to perRow with
  // blank cells.
  for (int row = 0; row < rows_ && next_ + 1 <= plan_.Count && MoreCells(); ++row)
    WriteRow(page, perRow, name);
  const std::string path = out_ + name;
  try {
    // A page that cannot be written goes to Failures and not to Produced; FirstPage stays empty
    // when page 1 fails.
    WriteFileAtomically(path, page.Finish());
  } catch (const FileError& e) {
    result_.Failures.push_back(e.what());
    return;
  }
  result_.Produced.push_back(path);
  if (n == 1) result_.FirstPage = path;
}

void TPagesWriter::WriteRow(TGalleryPageBuilder& page, int perRow, const std::string& pageName) {
  page.BeginRow();
  for (int c = 0; c < perRow && MoreCells(); ++c, ++next_) {
    if (next_ < static_cast<int>(items_.size()))
      page.Cell(ItemCell(items_[static_cast<std::size_t>(next_)], pageName));
    else
      page.Cell("&nbsp;");
  }
  page.EndRow();
}

std::string TPagesWriter::ItemCell(const TGalleryItem& item, const std::string& pageName) {
  result_.Produced.push_back(out_ + item.Names.Thumbnail);
  result_.Produced.push_back(out_ + item.Names.Target);
  // LinkPage starts as the picture itself, which the cell keeps unless a link page is written.
  TGalleryCellData cell{item.Names.Thumbnail, item.Names.Target, item.Names.Target, item.Size, item.Width, item.Height};
  if (s_.Thumbnail) {
    std::string error;
    std::string link = WriteLinkPage(s_, pageName, item.Names.Target, item.Names.LinkPage, out_, &error);
    // An empty name means the link page was not written, with the reason in error.
    if (link.empty()) {
      result_.Failures.push_back(error);  // the cell then links to the picture itself
    } else {
      cell.LinkPage = link;
      result_.Produced.push_back(out_ + link);
    }
  }
  return GalleryCellText(s_, cell);
}

}  // namespace

TPagesResult WriteGalleryPages(const GallerySettings& s, const std::vector<TGalleryItem>& items, TPagePlan plan,
                               const std::string& outFolder) {
  return TPagesWriter(s, items, plan, outFolder).Run();
}

}  // namespace pictaro
