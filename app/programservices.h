// What the program installs at start-up beneath its main window: the libraries' services,
// each library's own way of opening, printing, exporting and asking. The program and the
// random walk through it start the same way.
#pragma once

void InstallProgramServices();
