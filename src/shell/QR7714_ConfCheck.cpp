// Config > Check configuration and File > Compare with device: the window's configuration looked at
// as a whole, and set beside what the device holds. Neither changes the record.
#include <memory>

#include "check/ConfigurationCheck.h"
#include "check/ConfigurationDiff.h"
#include "link/DeviceCommands.h"
#include "shell/LinkMessages.h"
#include "shell/QR7714_Check.h"
#include "shell/QR7714_Conf.h"
#include "ui/Dialogs.h"

void Tfrm_CfgMux::mn_CheckClick() { ShowFindings(this, CheckConfiguration(record_)); }

void Tfrm_CfgMux::mn_CompareClick() {
  if (!LinkConnectedOrSaySo(link_)) return;
  // The device's configuration goes into a scratch record with its own PAT version: the window's
  // record and the version Send counts on stay as they are.
  auto device = std::make_unique<MuxConfig>();
  int devicePsiVersion = 0;
  GetOutcome outcome;
  RunWithProgress("Compare with device", [&](const TransferProgressFn& progress) {
    outcome = GetFromDevice(link_, *device, devicePsiVersion, paths_, progress);
  });
  if (outcome.receiveResult != ReceiveResult::Received) {
    ui::MessageBox("Mux memory is empty!", ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  if (!outcome.fileRead) {
    ui::MessageBox("Cannot open input file.", ui::kAppCaption, ui::kMbStop);
    return;
  }
  // An input map that is no map packet leaves the read-back short of the device's configuration:
  // differences would be made up, so none are shown.
  if (outcome.parsed.badMapPackets > 0) {
    for (int i = 0; i < outcome.parsed.badMapPackets; ++i)
      ui::MessageBox("Error in file.", ui::kAppCaption, ui::kMbStop);
    return;
  }
  auto window = std::make_unique<MuxConfig>(record_);
  TakeOutputFields(*window);
  ShowDifferencesFromDevice(this, DiffConfigurations(*window, *device, DiffScope::WhatGetReadsBack));
}
