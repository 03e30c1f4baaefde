# The WebView2 SDK for the Windows window, restored from the NuGet registry by the .NET SDK
# into the build folder (cmake/webview2/webview2_sdk.csproj pins the version). The build
# takes its two headers and ships WebView2Loader.dll beside Tagwright.exe.
find_program(DOTNET dotnet REQUIRED)
set(WEBVIEW2_PROJECT ${CMAKE_BINARY_DIR}/webview2-sdk/webview2_sdk.csproj)
configure_file(${CMAKE_SOURCE_DIR}/cmake/webview2/webview2_sdk.csproj ${WEBVIEW2_PROJECT} COPYONLY)
file(READ ${WEBVIEW2_PROJECT} project_text)
string(REGEX MATCH "Include=\"Microsoft.Web.WebView2\" Version=\"([0-9.]+)\"" _ "${project_text}")
set(WEBVIEW2_VERSION ${CMAKE_MATCH_1})
set(WEBVIEW2_DIR ${CMAKE_BINARY_DIR}/nuget/microsoft.web.webview2/${WEBVIEW2_VERSION})
if(NOT EXISTS ${WEBVIEW2_DIR}/build/native/include/WebView2.h)
  message(STATUS "Restoring the WebView2 SDK ${WEBVIEW2_VERSION}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
            ${DOTNET} restore ${WEBVIEW2_PROJECT} --packages ${CMAKE_BINARY_DIR}/nuget
    RESULT_VARIABLE restored)
  if(NOT restored EQUAL 0 OR NOT EXISTS ${WEBVIEW2_DIR}/build/native/include/WebView2.h)
    message(FATAL_ERROR "dotnet restore of Microsoft.Web.WebView2 ${WEBVIEW2_VERSION} failed")
  endif()
endif()

# The header includes "EventToken.h", which MinGW-w64 spells in lower case.
set(WEBVIEW2_SHIM ${CMAKE_BINARY_DIR}/webview2-shim)
file(WRITE ${WEBVIEW2_SHIM}/EventToken.h "#include <eventtoken.h>\n")
set(WEBVIEW2_INCLUDE_DIRS ${WEBVIEW2_DIR}/build/native/include ${WEBVIEW2_SHIM})
set(WEBVIEW2_LOADER ${WEBVIEW2_DIR}/runtimes/win-x64/native/WebView2Loader.dll)
file(COPY ${WEBVIEW2_LOADER} DESTINATION ${CMAKE_BINARY_DIR})
