// The commands of mirastel-cli; each returns the exit status.
#pragma once

#include "HXCliArguments.h"

int RunInfo(HXCliArguments& arguments);
int RunFilters(HXCliArguments& arguments);
int RunConvert(HXCliArguments& arguments);
int RunRender(HXCliArguments& arguments);
int RunFrame(HXCliArguments& arguments);
int RunBuild(HXCliArguments& arguments);
int RunPalette(HXCliArguments& arguments);
