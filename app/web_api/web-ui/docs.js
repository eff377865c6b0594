// The API reference: every path of the OpenAPI document with its methods.
(async () => {
  const summary = document.getElementById("summary");
  const table = document.getElementById("paths");
  try {
    const reply = await fetch("/api/v1/openapi.json");
    const doc = await reply.json();
    const paths = Object.keys(doc.paths || {}).sort();
    summary.textContent = `${doc.info?.title ?? "API"} ${doc.info?.version ?? ""}: ${paths.length} paths`;
    for (const path of paths) {
      const row = table.insertRow();
      const methods = Object.keys(doc.paths[path]).map((m) => m.toUpperCase()).join(", ");
      row.insertCell().textContent = methods;
      row.insertCell().textContent = "/api/v1" + path;
      for (const cell of row.cells) cell.style.padding = "0.2rem 1rem 0.2rem 0";
    }
  } catch (error) {
    summary.textContent = `The document could not be read: ${error}`;
  }
})();
