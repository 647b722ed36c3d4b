
/* Tide report pages: pageable tables and a comma-separated download of each
   table. Uses only jQuery 3.6 and DataTables 1.11 calls. */
(function ($) {
  "use strict";

  function quoted(text) {
    return '"' + text.replace(/"/g, '""') + '"';
  }

  // A spreadsheet would run a field that starts like a formula.
  function textField(text) {
    if (/^[=+\-@]/.test(text)) text = "'" + text;
    return quoted(text);
  }

  function bodyField(text) {
    text = text.trim();
    if (/^-?[0-9]+(\.[0-9]+)?$/.test(text)) return text;
    return textField(text);
  }

  function tableRows(table) {
    if ($.fn.dataTable && $.fn.dataTable.isDataTable(table))
      return $(table).DataTable().rows().nodes().toArray();
    return $(table).children("tbody").children("tr").toArray();
  }

  function tableToCsv(table) {
    var lines = [];
    $(table).children("thead").children("tr").each(function () {
      var fields = [];
      $(this).children("th,td").each(function () {
        fields.push(textField($(this).text()));
        var span = parseInt($(this).attr("colspan"), 10) || 1;
        for (var i = 1; i < span; i++) fields.push("");
      });
      lines.push(fields.join(","));
    });
    tableRows(table).forEach(function (row) {
      var fields = [];
      $(row).children("td,th").each(function () {
        fields.push(bodyField($(this).text()));
      });
      lines.push(fields.join(","));
    });
    return lines.join("\n");
  }

  window.tideTableToCsv = tableToCsv;

  $(function () {
    $("table.dataTable").each(function () {
      if ($(this).attr("isDataTableEnabled") === "true")
        // No initial sort: the rows keep the report's order.
        $(this).DataTable({ order: [], lengthMenu: [[10, 25, 50, 100, -1], [10, 25, 50, 100, "All"]] });
    });
    $("table.dataTable").each(function (index) {
      var table = this;
      var number = index + 1;
      table.id = "datatable" + number;
      var after = $(table).closest(".dataTables_wrapper");
      if (!after.length) after = $(table);
      var link = $('<a href="#">download .csv</a>').attr("id", "datatableToCSVLink" + number);
      link.on("click", function () {
        var address = "data:text/csv;charset=utf-8," + encodeURIComponent(tableToCsv(table));
        if (window.tideOpenAddress) window.tideOpenAddress(address);
        else window.location.href = address;
        return false;
      });
      after.after(link);
    });
  });
})(jQuery);
