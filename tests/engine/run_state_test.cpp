#include <gtest/gtest.h>

#include "engine/update_run.h"

namespace trevalle {
namespace {

TEST(UpdateRun, OneRunAtATimeEndedExactlyOnce) {
  UpdateRun run;
  ASSERT_TRUE(run.Begin(false, true));
  const UpdateRun::Id first = run.Current();
  EXPECT_FALSE(run.Begin(true, false));  // a run under way is left as it is
  EXPECT_TRUE(run.StartedByTimer());
  EXPECT_FALSE(run.CheckOnly());
  run.MoveTo(RunStage::kDownloading);
  run.NoteWrittenFile("a.uTMP");
  run.NoteWrittenFile("a.uTMP");
  EXPECT_EQ(run.WrittenFiles().size(), 1u);
  EXPECT_TRUE(run.Cancel());
  EXPECT_FALSE(run.Cancel());
  EXPECT_FALSE(run.End());
  EXPECT_TRUE(run.Cancelled());
  // Nothing moves a run that has ended; its files stay known for the clean-up.
  run.MoveTo(RunStage::kWaitingForRestart);
  EXPECT_EQ(run.Stage(), RunStage::kEnded);
  EXPECT_FALSE(run.Still(first, RunStage::kDownloading));
  EXPECT_EQ(run.WrittenFiles().size(), 1u);

  ASSERT_TRUE(run.Begin(true, false));
  EXPECT_NE(run.Current(), first);
  EXPECT_FALSE(run.Cancelled());
  EXPECT_TRUE(run.End());
  EXPECT_FALSE(run.Cancelled());
}

TEST(UpdateRun, FinishWaitsForAnOpenAbortQuestion) {
  UpdateRun run;
  run.Begin(false, false);
  run.MoveTo(RunStage::kDownloading);
  run.AbortQuestionOpened();
  run.MoveTo(RunStage::kWaitingForRestart);
  EXPECT_FALSE(run.MayFinishDownloads());
  EXPECT_TRUE(run.AbortQuestionClosed());  // answered no: the held finish goes on
  EXPECT_TRUE(run.MayFinishDownloads());

  run.AbortQuestionOpened();
  EXPECT_FALSE(run.MayFinishDownloads());
  EXPECT_TRUE(run.Cancel());               // answered yes
  EXPECT_FALSE(run.AbortQuestionClosed());  // nothing to go on with
  EXPECT_FALSE(run.ReleaseReady());
}

TEST(UpdateRun, ThePauseBeforeAResumeKeepsTheRunsFilesAndACancelSaysWhetherTheyStay) {
  UpdateRun run;
  run.Begin(false, false);
  run.MoveTo(RunStage::kDownloading);
  run.NoteWrittenFile("a.uTMP");
  run.MoveTo(RunStage::kWaitingToResume);
  run.MoveTo(RunStage::kDownloading);
  EXPECT_EQ(run.WrittenFiles().size(), 1u);
  run.MoveTo(RunStage::kWaitingToResume);
  EXPECT_TRUE(run.Cancel(UpdateRun::PendingFiles::kKeep));
  EXPECT_TRUE(run.KeepsPendingFiles());
  // The next run's cancel decides afresh.
  run.Begin(false, false);
  EXPECT_FALSE(run.KeepsPendingFiles());
  EXPECT_TRUE(run.Cancel());
  EXPECT_FALSE(run.KeepsPendingFiles());
}

TEST(UpdateRun, HandOffOutsideARunIsARunOfItsOwn) {
  UpdateRun run;
  run.BeginHandOff();
  EXPECT_TRUE(run.In(RunStage::kHandingOff));
  EXPECT_FALSE(run.Begin(false, false));
  EXPECT_TRUE(run.End());
}

}  // namespace
}  // namespace trevalle
