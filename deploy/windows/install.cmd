@echo off
rem The firmware upgrade as the install command of a Configuration Manager
rem or Intune application: mubtool.exe and firmware.mub are copied to a fixed
rem folder (the detection script runs from there), then the machines are
rem upgraded: those on the ports given as arguments (for example
rem "install.cmd --port COM3"), else every connected bridge adapter's.
rem The exit code is mubtool's: see README.md.
setlocal
set "target=%ProgramData%\Veltrin\mubtool"
if not exist "%target%" mkdir "%target%"
if not exist "%target%" exit /b 2
copy /y "%~dp0mubtool.exe" "%target%\mubtool.exe" >nul
if errorlevel 1 exit /b 2
copy /y "%~dp0firmware.mub" "%target%\firmware.mub" >nul
if errorlevel 1 exit /b 2
if "%~1"=="" (
  "%target%\mubtool.exe" upgrade "%target%\firmware.mub" --skip-current --verify --log "%ProgramData%\Veltrin\mubtool-audit.log" --port auto
) else (
  "%target%\mubtool.exe" upgrade "%target%\firmware.mub" --skip-current --verify --log "%ProgramData%\Veltrin\mubtool-audit.log" %*
)
exit /b %ERRORLEVEL%
