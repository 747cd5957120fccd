/*
 * Replays the recorded observer calls in the order they arrived, each preceded by EventTime
 * carrying the moment it was recorded, so the target can show the original timing.
 */
#include "core/batch/recorded_events.h"

namespace pictaro {

void TRecordedEvents::ReplayTo(TWorkObserver& target) const {
  for (const Event& e : events_) {
    target.EventTime(e.When);
    switch (e.What) {
      case Kind::StepName: target.StepName(e.Text); break;
      case Kind::Status: target.Status(e.Text); break;
      case Kind::StatusLabel: target.StatusLabel(e.Text); break;
      case Kind::LogLine: target.LogLine(e.Text); break;
      case Kind::ClearLog: target.ClearLog(); break;
      case Kind::Overall: target.OverallGauge(e.A, e.B); break;
      case Kind::File: target.FileGauge(e.A); break;
    }
  }
}

}  // namespace pictaro
