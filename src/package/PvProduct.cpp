/*
 * Reads, writes and converts a product's fields by walking kProductFields, so that one table row
 * covers each field everywhere. A row names either a text member or a number member, and the other
 * pointer is null. That null is what each function tests to choose between the scrambled string
 * helpers and plain integers.
 */
#include "package/PvProduct.h"

#include "core/AnsiText.h"
#include "package/FieldReaders.h"
#include "package/TagStreams.h"

namespace eapack {

bool ReadProductField(TTagStreamAdapter &adapter, TPvProduct &product) {
  // The first row whose tag matches is used. The table's tags are distinct, so at most one row can
  // match.
  for (const TPvProductField &field : kProductFields) {
    if (field.Tag != adapter.Tag())
      continue;
    if (field.Text)
      ReadScrambled(adapter, product.*field.Text);
    else
      product.*field.Number = adapter.ReadInteger();
    return true;
  }
  return false;
}

void WriteProductFields(TTagStreamAdapter &adapter, const TPvProduct &product) {
  for (const TPvProductField &field : kProductFields) {
    if (field.Text)
      WriteScrambled(adapter, field.Tag, product.*field.Text);
    else
      adapter.WriteInteger(field.Tag, product.*field.Number);
  }
}

bool ProductNeedsUtf8(const TPvProduct &product) {
  for (const TPvProductField &field : kProductFields)
    if (field.Text && !IsAscii(product.*field.Text))
      return true;
  return false;
}

void ProductTextsFromAnsi(TPvProduct &product) {
  for (const TPvProductField &field : kProductFields)
    if (field.Text)
      product.*field.Text = AnsiToUtf8(product.*field.Text);
}

void WriteCodePage(TTagStreamAdapter &adapter, bool utf8) {
  if (utf8)
    adapter.WriteInteger(kTagCodePage, kCodePageUtf8);
}

} // namespace eapack
