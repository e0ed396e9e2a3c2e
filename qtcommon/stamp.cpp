/*
 * Reads the local date and time into a numtext::TStamp, field by field.
 */
#include "stamp.h"

#include <QDateTime>

namespace qtc {

// Date and time come from a single currentDateTime call, so the fields cannot straddle a second's
// change.
numtext::TStamp NowStamp() {
  const QDateTime now = QDateTime::currentDateTime();
  return {now.date().year(), now.date().month(), now.date().day(),
          now.time().hour(), now.time().minute(), now.time().second()};
}

}  // namespace qtc
