// node csv-download.js <page.html> <table number>: loads the page in jsdom,
// clicks the table's download link and prints the comma-separated text.
const fs = require("fs");
const { JSDOM, VirtualConsole } = require("jsdom");
const [page, number] = process.argv.slice(2);
const virtualConsole = new VirtualConsole();
virtualConsole.on("jsdomError", (e) => { console.error(e.message); process.exit(3); });
const dom = new JSDOM(fs.readFileSync(page, "utf8"), { runScripts: "dangerously", virtualConsole });
const timer = setTimeout(() => { console.error("no link"); process.exit(4); }, 5000);
dom.window.addEventListener("load", () => {
  setTimeout(() => {
    clearTimeout(timer);
    const link = dom.window.document.getElementById("datatableToCSVLink" + number);
    if (!link) { console.error("no link"); process.exit(4); }
    dom.window.tideOpenAddress = (address) => {
      const prefix = "data:text/csv;charset=utf-8,";
      if (!address.startsWith(prefix)) process.exit(5);
      process.stdout.write(decodeURIComponent(address.slice(prefix.length)));
      process.exit(0);
    };
    link.dispatchEvent(new dom.window.MouseEvent("click", { bubbles: true, cancelable: true }));
    console.error("the link did nothing");
    process.exit(6);
  }, 0);
});
