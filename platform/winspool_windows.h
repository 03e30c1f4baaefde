#pragma once

// winspool.drv and gdi32.dll, loaded from the system folder only and bound by name on first
// use: the program does not import them, and no copy planted beside the program is loaded.
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace tw::win {

struct Winspool {
  decltype(&::EnumPrintersW) EnumPrintersW = nullptr;
  decltype(&::GetDefaultPrinterW) GetDefaultPrinterW = nullptr;
  decltype(&::OpenPrinterW) OpenPrinterW = nullptr;
  decltype(&::ClosePrinter) ClosePrinter = nullptr;
  decltype(&::StartDocPrinterW) StartDocPrinterW = nullptr;
  decltype(&::StartPagePrinter) StartPagePrinter = nullptr;
  decltype(&::WritePrinter) WritePrinter = nullptr;
  decltype(&::EndPagePrinter) EndPagePrinter = nullptr;
  decltype(&::EndDocPrinter) EndDocPrinter = nullptr;
  decltype(&::DocumentPropertiesW) DocumentPropertiesW = nullptr;
  decltype(&::GetPrinterW) GetPrinterW = nullptr;
  bool loaded = false;
};

struct Gdi {
  decltype(&::CreateDCW) CreateDCW = nullptr;
  decltype(&::DeleteDC) DeleteDC = nullptr;
  decltype(&::GetDeviceCaps) GetDeviceCaps = nullptr;
  decltype(&::StartDocW) StartDocW = nullptr;
  decltype(&::EndDoc) EndDoc = nullptr;
  decltype(&::AbortDoc) AbortDoc = nullptr;
  decltype(&::StartPage) StartPage = nullptr;
  decltype(&::EndPage) EndPage = nullptr;
  decltype(&::SetStretchBltMode) SetStretchBltMode = nullptr;
  decltype(&::StretchDIBits) StretchDIBits = nullptr;
  // for the window's own drawing
  decltype(&::CreateSolidBrush) CreateSolidBrush = nullptr;
  decltype(&::CreateFontW) CreateFontW = nullptr;
  decltype(&::DeleteObject) DeleteObject = nullptr;
  decltype(&::SelectObject) SelectObject = nullptr;
  decltype(&::SetTextColor) SetTextColor = nullptr;
  decltype(&::SetBkMode) SetBkMode = nullptr;
  bool loaded = false;
};

const Winspool& winspool();

// A printer's condition from the Status and cJobs of its PRINTER_INFO_2, the status bits
// named with IPP's keywords as the Linux spooler reports them.
struct QueueConditionParts {
  bool paused = false, printing = false;
  std::vector<std::string> reasons;
};
QueueConditionParts conditionFromStatus(DWORD status);
const Gdi& gdi();

}  // namespace tw::win
