#pragma once

class TfrmListeMain;

// The program's subsystems, in folder order: each one registers with the
// main window here, and here the subsystems that need each other are wired
// (a later one adding actions to an earlier one's grids). Called once the
// data module exists.
void programEklentileriniEkle(TfrmListeMain& pencere);
