window.MOVRA_CONFIG = {
  appName: "Movra Contractor Management",
  siteUrl: "https://movra.example/",
  apiUrl: "https://movra.example/api.php",
  desktopDownload: "downloads/MOVRA-CONTRACTOR-MANAGEMENT-Setup.exe",
  dataPolicy: "Only account/device-control data may be sent to the server. All project, material, worker and accounting data stays in localStorage on the user device.",
  demoPhone: "01598327614",
  demoPassword: "907158"
};
