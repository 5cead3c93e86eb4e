#include "package/PvProduct.h"

#include "package/FieldReaders.h"
#include "package/TagStreams.h"

namespace eapack {

bool ReadProductField(TTagStreamAdapter &adapter, TPvProduct &product) {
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

} // namespace eapack
